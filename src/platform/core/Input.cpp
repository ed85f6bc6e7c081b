/*
 * Collects raw input between frames and turns it into the snapshot that stays fixed during a
 * frame. The setters keep two things for keys and buttons: the current held state, and down and up
 * events noted when that state changes. beginFrame copies both into the fields behaviours read,
 * then clears the events while held states carry over. raw and setRaw save and restore the feeding
 * side, so a replay can resume with the same pending events.
 */
#include "platform/core/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cl {
namespace {

constexpr std::string_view kKeyNames[] = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete",
    "Left", "Right", "Up", "Down",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// Entry i must name the key of value i. The assertion catches a missing or extra name, but not two
// names in the wrong order.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

constexpr std::string_view kPadButtonNames[] = {
    "Unknown", "A", "B", "X", "Y", "Back", "Guide", "Start", "LeftStick", "RightStick", "LeftShoulder",
    "RightShoulder", "DpadUp", "DpadDown", "DpadLeft", "DpadRight",
};
static_assert(std::size(kPadButtonNames) == static_cast<std::size_t>(PadButton::Count));

// A name table's entry, and the entry of a name (0, "Unknown", is never a name to parse).
template <class E, std::size_t N>
std::string_view nameIn(const std::string_view (&names)[N], E value) {
    auto i = static_cast<std::size_t>(value);
    return i < N ? names[i] : "Unknown";
}

template <class E, std::size_t N>
std::optional<E> parseIn(const std::string_view (&names)[N], std::string_view name) {
    // The match is exact and case-sensitive: "Num1" gives the key at index 28, "num1" gives none.
    for (std::size_t i = 1; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

}  // namespace

std::string_view padButtonName(PadButton button) { return nameIn(kPadButtonNames, button); }
std::optional<PadButton> parsePadButton(std::string_view name) { return parseIn<PadButton>(kPadButtonNames, name); }
std::string_view keyName(Key key) { return nameIn(kKeyNames, key); }
std::optional<Key> parseKey(std::string_view name) { return parseIn<Key>(kKeyNames, name); }

Touch Input::touch(int i) const {
    if (i < 0 || i >= touchCount()) return Touch{};
    return touches_[static_cast<std::size_t>(i)];
}

void Input::setKey(Key k, bool down) {
    std::size_t i = index(k);
    // index() turns out-of-range keys into 0, so those are dropped here together with Unknown.
    if (i == 0) return;
    // Only a change makes an event, so repeated downs of a held key add nothing. Events are flags,
    // not counts: two taps within one frame read as one.
    if (down && !rawHeld_.test(i)) rawDownEvents_.set(i);
    if (!down && rawHeld_.test(i)) rawUpEvents_.set(i);
    rawHeld_.set(i, down);
}

void Input::setMouseButton(MouseButton b, bool down) {
    std::size_t i = idx(b);
    if (down && !rawMouseHeld_[i]) rawMouseDownEvents_[i] = true;
    if (!down && rawMouseHeld_[i]) rawMouseUpEvents_[i] = true;
    rawMouseHeld_[i] = down;
}

void Input::releaseAll() {
    // Going through the setters gives each held key its up event, while those already up stay
    // silent.
    for (std::size_t i = 1; i < kKeys; ++i) setKey(static_cast<Key>(i), false);
    for (int b = 0; b < 3; ++b) setMouseButton(static_cast<MouseButton>(b), false);
    // Touches vanish without an Ended phase, so behaviours just see an empty list next frame.
    rawTouches_.clear();
    // The window hears no pad while in the background, so nothing of it may stay held either.
    for (std::size_t i = 1; i < kPadButtons; ++i) setPadButton(static_cast<PadButton>(i), false);
    rawPad_.axes.fill(0.0f);
}

void Input::setPadConnected(bool connected) {
    // Only the step from connected to unplugged counts; reporting an absent pad again does
    // nothing. The lost flag stays set for the next frame even if the pad returns before it.
    if (rawPad_.connected && !connected) {
        for (std::size_t i = 1; i < kPadButtons; ++i) setPadButton(static_cast<PadButton>(i), false);
        rawPad_.axes.fill(0.0f);
        rawPadLost_ = true;
    }
    rawPad_.connected = connected;
}

void Input::setPadButton(PadButton b, bool down) {
    std::size_t i = padIndex(b);
    if (i == 0) return;
    if (down && !rawPad_.buttons.test(i)) rawPadDown_.set(i);
    if (!down && rawPad_.buttons.test(i)) rawPadUp_.set(i);
    rawPad_.buttons.set(i, down);
}

void Input::setPadAxis(PadAxis a, float value) {
    auto i = static_cast<std::size_t>(a);
    if (i >= kPadAxes) return;
    // The finite check comes first because clamp would let NaN through. So 1.5 becomes 1, but
    // infinity becomes 0.
    rawPad_.axes[i] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void Input::setPad(const PadState& state) {
    setPadConnected(state.connected);
    for (std::size_t i = 1; i < kPadButtons; ++i) setPadButton(static_cast<PadButton>(i), state.buttons.test(i));
    for (std::size_t i = 0; i < kPadAxes; ++i) setPadAxis(static_cast<PadAxis>(i), state.axes[i]);
}

Input::Raw Input::raw() const {
    // Filled by position, so this order must follow the fields of Raw; swapping two of the same
    // type would still compile.
    return Raw{rawHeld_, rawDownEvents_, rawUpEvents_, rawMouseHeld_, rawMouseDownEvents_, rawMouseUpEvents_,
               rawMousePos_, rawScroll_, rawTouches_, rawOverWidget_, mousePos_, firstFrame_,
               rawPad_, rawPadDown_, rawPadUp_, rawPadLost_};
}

void Input::setRaw(const Raw& r) {
    rawHeld_ = r.held;
    rawDownEvents_ = r.downEvents;
    rawUpEvents_ = r.upEvents;
    rawMouseHeld_ = r.mouseHeld;
    rawMouseDownEvents_ = r.mouseDownEvents;
    rawMouseUpEvents_ = r.mouseUpEvents;
    rawMousePos_ = r.mousePosition;
    rawScroll_ = r.scroll;
    rawTouches_ = r.touches;
    rawOverWidget_ = r.overWidget;
    // Restored with firstFrame so that the next beginFrame works out the same mouse movement as
    // the recorded one did.
    mousePos_ = r.lastMousePosition;
    firstFrame_ = r.firstFrame;
    rawPad_ = r.pad;
    rawPadDown_ = r.padDownEvents;
    rawPadUp_ = r.padUpEvents;
    rawPadLost_ = r.padLost;
}

void Input::beginFrame() {
    // Events, not just states, so that a tap shorter than a frame still counts as down and up.
    down_ = rawDownEvents_;
    // A key pressed and released since the last frame arrives with down and up both set and held
    // clear, so keyDown and keyUp are true while key is false.
    up_ = rawUpEvents_;
    held_ = rawHeld_;
    rawDownEvents_.reset();
    rawUpEvents_.reset();
    for (std::size_t i = 0; i < 3; ++i) {
        mouseDown_[i] = rawMouseDownEvents_[i];
        mouseUp_[i] = rawMouseUpEvents_[i];
        mouseHeld_[i] = rawMouseHeld_[i];
        rawMouseDownEvents_[i] = rawMouseUpEvents_[i] = false;
    }
    // Must run before mousePos_ is overwritten: from 100 to 130 gives 30. The first frame has no
    // earlier position, and without the check the pointer's whole offset from zero would count as
    // movement.
    mouseDelta_ = firstFrame_ ? glm::vec2(0.0f) : rawMousePos_ - mousePos_;
    mousePos_ = rawMousePos_;
    scroll_ = rawScroll_;
    // Scroll adds up between frames, so it restarts from zero here or old amounts would count
    // again.
    rawScroll_ = 0.0f;
    // Unlike scroll, touches are not cleared: the list repeats each frame until setTouches
    // replaces it or releaseAll empties it.
    touches_ = rawTouches_;
    overWidget_ = rawOverWidget_;
    pad_ = rawPad_;
    padDown_ = rawPadDown_;
    padUp_ = rawPadUp_;
    padLost_ = rawPadLost_;
    rawPadDown_.reset();
    rawPadUp_.reset();
    rawPadLost_ = false;
    firstFrame_ = false;
}

}  // namespace cl
