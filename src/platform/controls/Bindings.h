#pragma once
// Which key and which pad button do each of the player's actions. The defaults are the keys the
// driving help names; the player's own choices live in a small readable file in the data folder
// (bindings.json), read at start and written at every change. A damaged file is set aside in
// favour of the defaults, with a log line: the game always starts with working controls.
//
// A few keys and pad buttons are not the player's to give away: Escape and Enter (back and OK),
// F3, F11 and F12, and the pad's A, B and d-pad, which walk the menus.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Input.h"

namespace cl {

class Engine;

enum class Action : std::uint8_t {
    Throttle, Brake, SteerLeft, SteerRight, Handbrake, Engine, Horn, Camera, IndicatorLeft, IndicatorRight, Reset,
    Pause, Count
};
constexpr std::size_t kActionCount = static_cast<std::size_t>(Action::Count);

struct ActionInfo {
    std::string_view name;   // as the file and the content spell it: "Horn"
    std::string_view label;  // as the controls page shows it: "Horn"
    Key key;                 // default key
    Key alt;                 // a second key that always works (the arrows); Unknown for none
    PadButton pad;           // default pad button; Unknown where an axis does it
    std::string_view axis;   // the pad's axis for it, shown instead of a button: "RT"
};
const ActionInfo& actionInfo(Action a);
std::optional<Action> parseAction(std::string_view name);

// Dead zone and response curve of the steering stick: nothing inside the dead zone, then a
// curve that is gentle near the centre and reaches full lock at the edge.
float stickResponse(float raw);

class Bindings {
public:
    // FILE: where the player's bindings are kept; empty keeps them in memory only.
    explicit Bindings(std::filesystem::path file = {});

    Key key(Action a) const { return keys_[index(a)]; }
    PadButton pad(Action a) const { return pads_[index(a)]; }

    // Held now / went down this frame, by its key, its fixed second key or its pad button.
    bool held(const Input& in, Action a) const;
    bool down(const Input& in, Action a) const;

    // Gives the action a new key or pad button. Refused, with a line saying why, when another
    // action has it or it is one of the fixed ones; the old binding stays.
    struct Outcome {
        bool ok = false;
        std::string message;
    };
    Outcome bindKey(Action a, Key k);
    Outcome bindPad(Action a, PadButton b);
    void resetToDefaults();
    bool isDefault() const;

    // Counts every change, so that a page showing the bindings knows when to show them again.
    std::uint64_t version() const { return version_; }
    const std::filesystem::path& file() const { return file_; }

    // Reads the file; a missing one means the defaults, a damaged one too (and says so in the log).
    void load();
    bool save() const;
    // The file's text: read() takes it (the defaults and the reason when it is damaged), text()
    // gives the bindings as the file keeps them.
    std::optional<std::string> read(std::string_view text);
    std::string text() const;

private:
    static std::size_t index(Action a) { return static_cast<std::size_t>(a) % kActionCount; }
    void setDefaults();
    std::optional<Action> keyOwner(Key k) const;
    std::optional<Action> padOwner(PadButton b) const;

    std::filesystem::path file_;
    std::array<Key, kActionCount> keys_{};
    std::array<PadButton, kActionCount> pads_{};
    std::uint64_t version_ = 0;
};

bool fixedKey(Key k);
bool fixedPadButton(PadButton b);

// The engine's bindings; installs the defaults (kept in memory) when none were installed.
Bindings& bindings(Engine& engine);
// Puts bindings kept in DATA_DIR/bindings.json into the engine's services and reads them.
Bindings& installBindings(Engine& engine, const std::filesystem::path& dataDir);

}  // namespace cl
