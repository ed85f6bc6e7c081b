/*
 * Ties modes to their gameplay scenes and converts them to and from names.
 */
#include "state/ModeSelected.h"

namespace cl {

std::string_view gameplayScene(ModeSelected mode) {
    return mode == ModeSelected::CityMode ? "Game_PlayCity" : "Game_PlayScene";
}

std::string_view modeName(ModeSelected mode) {
    switch (mode) {
        case ModeSelected::OffroadWorld: return "offroad";
        case ModeSelected::Parking: return "parking";
        case ModeSelected::CityMode: break;
    }
    return "city";
}

std::optional<ModeSelected> parseModeName(std::string_view name) {
    // Searching through modeName keeps both directions in step; the match is exact, so "Parking"
    // with a capital gives nullopt.
    for (ModeSelected m : kModes)
        if (modeName(m) == name) return m;
    return std::nullopt;
}

}  // namespace cl
