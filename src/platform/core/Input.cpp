#include "platform/core/Input.h"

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
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count));

}  // namespace

std::string_view keyName(Key key) {
    auto i = static_cast<std::size_t>(key);
    return i < std::size(kKeyNames) ? kKeyNames[i] : "Unknown";
}

std::optional<Key> parseKey(std::string_view name) {
    for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

Touch Input::touch(int i) const {
    if (i < 0 || i >= touchCount()) return Touch{};
    return touches_[static_cast<std::size_t>(i)];
}

void Input::setKey(Key k, bool down) {
    std::size_t i = index(k);
    if (i == 0) return;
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
    for (std::size_t i = 1; i < kKeys; ++i) setKey(static_cast<Key>(i), false);
    for (int b = 0; b < 3; ++b) setMouseButton(static_cast<MouseButton>(b), false);
    rawTouches_.clear();
}

Input::Raw Input::raw() const {
    return Raw{rawHeld_, rawDownEvents_, rawUpEvents_, rawMouseHeld_, rawMouseDownEvents_, rawMouseUpEvents_,
               rawMousePos_, rawScroll_, rawTouches_, rawOverWidget_, mousePos_, firstFrame_};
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
    mousePos_ = r.lastMousePosition;
    firstFrame_ = r.firstFrame;
}

void Input::beginFrame() {
    // Events, not just states, so that a tap shorter than a frame still counts as down and up.
    down_ = rawDownEvents_;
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
    mouseDelta_ = firstFrame_ ? glm::vec2(0.0f) : rawMousePos_ - mousePos_;
    mousePos_ = rawMousePos_;
    scroll_ = rawScroll_;
    rawScroll_ = 0.0f;
    touches_ = rawTouches_;
    overWidget_ = rawOverWidget_;
    firstFrame_ = false;
}

}  // namespace cl
