#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace cl {

// The game modes; the numbers are what the mode selection screen writes.
enum class ModeSelected : int { CityMode = 0, OffroadWorld = 1, Parking = 2 };
inline constexpr std::array<ModeSelected, 3> kModes{ModeSelected::CityMode, ModeSelected::OffroadWorld,
                                                  ModeSelected::Parking};

// The scene that plays the levels of a mode (its saved keys are GameManager's).
std::string_view gameplayScene(ModeSelected mode);

// "city", "offroad", "parking" (as the command line spells them) and back.
std::string_view modeName(ModeSelected mode);
std::optional<ModeSelected> parseModeName(std::string_view name);

}  // namespace cl
