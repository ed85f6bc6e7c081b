/*
 * Holds one key and one pad button per action in two arrays that share an index with the kActions
 * table, which supplies the defaults and the fixed second keys. Polling by held() and down() looks
 * at the arrays and the table together, so a rebound action works at once. A change from the
 * player passes the refusal checks, is stored, raises the version and is written out. A file goes
 * the other way: it is parsed into a scratch object and copied in only when all of it passes, so a
 * bad entry never leaves a half-applied set.
 */
#include "platform/controls/Bindings.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace cl {
namespace {

// Rows must stand in the order of the Action enum, because the enum value is the row index. The
// first column is also the spelling in saved files: after a rename, read() refuses a file that
// holds the old name. A non-empty last column marks an action whose pad control cannot be changed.
const std::array<ActionInfo, kActionCount> kActions = {{
    {"Throttle", "Throttle", Key::W, Key::Up, PadButton::Unknown, "RT"},
    {"Brake", "Brake / reverse", Key::S, Key::Down, PadButton::Unknown, "LT"},
    {"SteerLeft", "Steer left", Key::A, Key::Left, PadButton::Unknown, "L stick"},
    {"SteerRight", "Steer right", Key::D, Key::Right, PadButton::Unknown, "L stick"},
    {"Handbrake", "Handbrake", Key::Space, Key::Unknown, PadButton::RightStick, ""},
    {"Engine", "Start engine", Key::E, Key::Unknown, PadButton::Y, ""},
    {"Horn", "Horn", Key::H, Key::Unknown, PadButton::X, ""},
    {"Camera", "Camera view", Key::C, Key::Unknown, PadButton::Back, ""},
    {"IndicatorLeft", "Indicator left", Key::Z, Key::Unknown, PadButton::LeftShoulder, ""},
    {"IndicatorRight", "Indicator right", Key::X, Key::Unknown, PadButton::RightShoulder, ""},
    // None by default, so that a pad button is free to move to; the d-pad reaches its button.
    {"Reset", "Reset the bus", Key::R, Key::Unknown, PadButton::Unknown, ""},
    {"Pause", "Pause", Key::P, Key::Unknown, PadButton::Start, ""},
}};

constexpr std::size_t kMaxFileBytes = 64 * 1024;

}  // namespace

// The modulo keeps the index inside the table: Action::Count, 12, wraps to 0 and gives Throttle.
const ActionInfo& actionInfo(Action a) { return kActions[static_cast<std::size_t>(a) % kActionCount]; }

std::optional<Action> parseAction(std::string_view name) {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (kActions[i].name == name) return static_cast<Action>(i);
    return std::nullopt;
}

// The range beyond the dead zone is stretched back to 0..1 before the curve, so the output starts
// from zero with no jump. For raw = -0.575, t = (0.575 - 0.15) / 0.85 = 0.5, and 0.5 to the power
// 1.6 is about 0.33, so the result is about -0.33.
float stickResponse(float raw) {
    constexpr float kDeadZone = 0.15f, kCurve = 1.6f;
    // Must come before the clamp: std::min(1.0f, NaN) yields 1, which would turn a bad reading
    // into full lock.
    if (!std::isfinite(raw)) return 0.0f;
    float a = std::min(1.0f, std::abs(raw));
    if (a <= kDeadZone) return 0.0f;
    float t = (a - kDeadZone) / (1.0f - kDeadZone);
    return std::copysign(std::pow(t, kCurve), raw);
}

// Unknown counts as fixed, so no action can be left without a key; held(), down() and the clash
// check in read() rely on that.
bool fixedKey(Key k) {
    return k == Key::Unknown || k == Key::Escape || k == Key::Enter || k == Key::F3 || k == Key::F11 ||
           k == Key::F12;
}

bool fixedPadButton(PadButton b) {
    return b == PadButton::Unknown || b == PadButton::A || b == PadButton::B || b == PadButton::Guide ||
           b == PadButton::DpadUp || b == PadButton::DpadDown || b == PadButton::DpadLeft || b == PadButton::DpadRight;
}

Bindings::Bindings(std::filesystem::path file) : file_(std::move(file)) { setDefaults(); }

// Leaves version_ alone; callers that change a live object raise it themselves.
void Bindings::setDefaults() {
    for (std::size_t i = 0; i < kActionCount; ++i) {
        keys_[i] = kActions[i].key;
        pads_[i] = kActions[i].pad;
    }
}

// The second key and the button are compared with Unknown first because many actions have none;
// the main key needs no such test.
bool Bindings::held(const Input& in, Action a) const {
    const ActionInfo& info = actionInfo(a);
    return in.key(key(a)) || (info.alt != Key::Unknown && in.key(info.alt)) ||
           (pad(a) != PadButton::Unknown && in.padButton(pad(a)));
}

bool Bindings::down(const Input& in, Action a) const {
    const ActionInfo& info = actionInfo(a);
    return in.keyDown(key(a)) || (info.alt != Key::Unknown && in.keyDown(info.alt)) ||
           (pad(a) != PadButton::Unknown && in.padButtonDown(pad(a)));
}

// A fixed second key counts as owned even after the main key has moved: Up still belongs to
// Throttle. Rule out Unknown before calling, since it would match the first action with no second
// key.
std::optional<Action> Bindings::keyOwner(Key k) const {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (keys_[i] == k || kActions[i].alt == k) return static_cast<Action>(i);
    return std::nullopt;
}

std::optional<Action> Bindings::padOwner(PadButton b) const {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (pads_[i] == b) return static_cast<Action>(i);
    return std::nullopt;
}

Bindings::Outcome Bindings::bindKey(Action a, Key k) {
    const ActionInfo& info = actionInfo(a);
    if (fixedKey(k)) return {false, str(keyName(k), " is kept for the menus")};
    std::optional<Action> owner = keyOwner(k);
    if (owner && *owner != a) return {false, str(keyName(k), " is taken by ", actionInfo(*owner).label)};
    // Reached only when the action owns the key itself, such as Throttle asking for Up. Storing it
    // would make both keys the same and lose one.
    if (owner && k == info.alt) return {false, str(keyName(k), " already works for ", info.label)};
    keys_[index(a)] = k;
    ++version_;
    // The result is not used: if writing fails, the new key still holds in memory and the outcome
    // is still ok.
    save();
    return {true, str(info.label, ": ", keyName(k))};
}

Bindings::Outcome Bindings::bindPad(Action a, PadButton b) {
    const ActionInfo& info = actionInfo(a);
    // Comes first, so Throttle is told that it stays on RT whatever button was pressed.
    if (!info.axis.empty()) return {false, str(info.label, " stays on ", info.axis)};
    if (fixedPadButton(b)) return {false, str(padButtonName(b), " is kept for the menus")};
    std::optional<Action> owner = padOwner(b);
    if (owner && *owner != a) return {false, str(padButtonName(b), " is taken by ", actionInfo(*owner).label)};
    pads_[index(a)] = b;
    ++version_;
    save();
    return {true, str(info.label, ": ", padButtonName(b))};
}

void Bindings::resetToDefaults() {
    setDefaults();
    ++version_;
    save();
}

bool Bindings::isDefault() const {
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (keys_[i] != kActions[i].key || pads_[i] != kActions[i].pad) return false;
    return true;
}

// A successful load raises the version twice, here and in read(), so compare versions for being
// different, not for how far apart they are.
void Bindings::load() {
    setDefaults();
    ++version_;
    if (file_.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string text;
    std::optional<std::string> err = readTextFile(file_, kMaxFileBytes, text);
    if (!err) err = read(text);
    if (err) log::warn(str("bindings: ", file_.string(), " ", *err, "; using the default keys and buttons"));
}

std::optional<std::string> Bindings::read(std::string_view text) {
    // Set before parsing, so every early return below leaves the defaults in force.
    setDefaults();
    ++version_;
    using Why = std::optional<std::string>;
    // With exceptions turned off, malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return Why("is not a JSON object");
    // Each part read into a copy of the defaults: an entry left out keeps its default.
    Bindings got;
    for (const char* part : {"keys", "pad"}) {
        if (!j.contains(part)) continue;
        const nlohmann::json& o = j[part];
        if (!o.is_object()) return Why(str("has \"", part, "\" that is not an object"));
        for (auto it = o.begin(); it != o.end(); ++it) {
            std::optional<Action> a = parseAction(it.key());
            if (!a) return Why(str("names no action \"", printable(it.key()), "\""));
            if (!it->is_string()) return Why(str("gives ", it.key(), " something other than a name"));
            std::string name = it->get<std::string>();
            if (std::string_view(part) == "keys") {
                std::optional<Key> k = parseKey(name);
                if (!k) return Why(str("gives ", it.key(), " the unknown key \"", printable(name), "\""));
                // A key may move to where another one was: clashes are checked once all are read.
                got.keys_[index(*a)] = *k;
                continue;
            }
            std::optional<PadButton> b = parsePadButton(name);
            if (!b) return Why(str("gives ", it.key(), " the unknown pad button \"", printable(name), "\""));
            got.pads_[index(*a)] = *b;
        }
    }
    // Checked on the merged result, defaults included. A file that only moves Horn to E is
    // refused, because Engine still has E; one that also moves Engine to H passes.
    for (std::size_t i = 0; i < kActionCount; ++i) {
        if (fixedKey(got.keys_[i])) return Why(str("gives ", kActions[i].name, " a key kept for the menus"));
        PadButton p = got.pads_[i];
        // Unknown is let through, as several actions may have no button at once.
        if (p != PadButton::Unknown && (!kActions[i].axis.empty() || fixedPadButton(p)))
            return Why(str("gives ", kActions[i].name, " a pad button it cannot have"));
        for (std::size_t k = 0; k < kActionCount; ++k) {
            if (k == i) continue;
            if (got.keys_[k] == got.keys_[i] || kActions[k].alt == got.keys_[i])
                return Why(str("gives ", keyName(got.keys_[i]), " to two actions"));
            if (p != PadButton::Unknown && got.pads_[k] == p)
                return Why(str("gives ", padButtonName(p), " to two actions"));
        }
    }
    keys_ = got.keys_;
    pads_ = got.pads_;
    return std::nullopt;
}

// The ordered type keeps the actions in table order. Those without a button are left out of "pad".
std::string Bindings::text() const {
    nlohmann::ordered_json j;
    nlohmann::ordered_json keys = nlohmann::ordered_json::object(), pads = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < kActionCount; ++i) {
        keys[std::string(kActions[i].name)] = std::string(keyName(keys_[i]));
        if (pads_[i] != PadButton::Unknown) pads[std::string(kActions[i].name)] = std::string(padButtonName(pads_[i]));
    }
    j["keys"] = keys;
    j["pad"] = pads;
    return j.dump(2) + "\n";
}

bool Bindings::save() const {
    if (file_.empty()) return true;
    // Written beside and renamed over, so a crash mid-write leaves the old file whole.
    std::filesystem::path temp = file_;
    temp += ".tmp";
    {
        // The inner scope closes the stream before the rename, since Windows may refuse to rename
        // an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text();
        // Pushes buffered bytes out now, so that a write error shows in the test below and not
        // unseen in the destructor.
        out.flush();
        if (!out) {
            log::warn(str("bindings: cannot write ", temp.string()));
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file_, ec);
    if (ec) {
        log::warn(str("bindings: cannot write ", file_.string(), ": ", ec.message()));
        return false;
    }
    return true;
}

Bindings& bindings(Engine& engine) {
    if (auto* b = engine.services().find<Bindings>()) return *b;
    return engine.services().set(std::make_shared<Bindings>());
}

Bindings& installBindings(Engine& engine, const std::filesystem::path& dataDir) {
    // An empty folder stays an empty path; appending the name would give a file in the working
    // directory. The constructor sets only defaults, hence the load() that follows.
    Bindings& b = engine.services().set(std::make_shared<Bindings>(dataDir.empty() ? dataDir : dataDir / "bindings.json"));
    b.load();
    return b;
}

}  // namespace cl
