/*
 * Holds the state changes behind presses, toggles, sliders, text fields and scroll positions.
 * Setters store the new state first and invoke the bound event last, so a handler already reads
 * the new value. The toggle's and slider's notifying setters are built on their WithoutNotify
 * forms and add only the comparison and the event. Text set or typed goes through sanitize before
 * it is stored, while slider and scroll values must be finite and are then clamped.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {

namespace {
std::string where(const Component& c) { return c.alive() ? c.object().path() : std::string("?"); }
}  // namespace

// --- Button, Toggle ----------------------------------------------------------------------------

void Selectable::pointerDown() {
    if (pressed_) return;
    pressed_ = true;
    pressed();
}

void Selectable::pointerUp() {
    if (!pressed_) return;
    // Cleared before released() runs: a handler that hides the widget comes back here through
    // onHidden(), and must find the press already over.
    pressed_ = false;
    released();
}

void Button::click() { onClick.invoke(); }

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn = on;
    if (graphic.alive()) graphic.setShown(on);
}

void Toggle::setIsOn(bool on) {
    // Compared before the store below, which would otherwise make the two equal.
    bool changed = on != isOn;
    setIsOnWithoutNotify(on);
    if (changed) onValueChanged.invoke(OpArg{on});
}

// --- Slider ------------------------------------------------------------------------------------

float Slider::clampValue(float v) const {
    // std::clamp needs its bounds in order, so a range given backwards (10 to 0) is still clamped
    // to 0..10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    if (!std::isfinite(v)) {
        log::warn(str("slider ", where(*this), ": value ", v, " refused"));
        return;
    }
    float before = value;
    value = clampValue(v);
    updateVisuals();
    if (value != before && alive()) engine().noteChange();  // its fill moved
}

void Slider::setValue(float v) {
    float before = value;
    setValueWithoutNotify(v);
    // Compares stored values, not v: with a maximum of 1 and the slider already there, setValue(5)
    // runs no event.
    if (value != before) onValueChanged.invoke(OpArg{value});
}

float Slider::normalizedValue() const {
    // A range of zero length would divide by zero below.
    if (maxValue == minValue) return 0.0f;
    // Works for a backwards range too: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((clampValue(value) - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    if (!std::isfinite(t)) return;
    setValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f));
}

void Slider::updateVisuals() const {
    float t = normalizedValue();
    int axis = vertical() ? 1 : 0;
    if (fillRect.alive()) {
        if (auto* rt = fillRect.getComponent<RectTransform>()) {
            // At t = 0.25 the fill spans 0..0.25, or 0.75..1 when reversed.
            rt->anchorMin[axis] = reversed() ? 1.0f - t : 0.0f;
            rt->anchorMax[axis] = reversed() ? 1.0f : t;
        }
    }
    if (handleRect.alive()) {
        if (auto* rt = handleRect.getComponent<RectTransform>()) {
            float at = reversed() ? 1.0f - t : t;
            rt->anchorMin[axis] = rt->anchorMax[axis] = at;
        }
    }
}

// --- InputField --------------------------------------------------------------------------------

std::string InputField::sanitize(const std::string& typed) const {
    std::string out;
    std::size_t i = 0, n = typed.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(typed[i]);
        // The lead byte's top bits give the character's length in bytes: 0xC3 >> 5 is 6, so two. A
        // continuation byte matches none and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) {  // a stray or cut-off byte
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(typed[i + k]) & 0xC0) != 0x80) ok = false;
        if (!ok) {
            // Skips only the lead byte, so what follows is read afresh: 0xC3 then 'A' loses the
            // 0xC3 and keeps the 'A'.
            ++i;
            continue;
        }
        if (len == 1) {
            bool lineBreak = c == '\n';
            // Tabs and carriage returns are dropped here as well, even with multiLine.
            if ((c < 0x20 && !(lineBreak && multiLine)) || c == 0x7F) {
                ++i;
                continue;
            }
        }
        out.append(typed, i, len);
        i += len;
    }
    if (characterLimit > 0) {
        // Cut after characterLimit code points (continuation bytes do not count).
        int count = 0;
        for (std::size_t k = 0; k < out.size(); ++k) {
            // The count passes the limit on the first byte of the extra character, so no character
            // is split: "aéb" with a limit of 2 is cut at byte 3, leaving "aé".
            if ((static_cast<unsigned char>(out[k]) & 0xC0) != 0x80 && ++count > characterLimit) {
                out.resize(k);
                break;
            }
        }
    }
    return out;
}

void InputField::setText(const std::string& t) {
    std::string clean = sanitize(t);
    // Tested after cleaning, so typing into a field already at its limit runs no event.
    if (clean == text) {
        updateVisuals();
        return;
    }
    text = std::move(clean);
    updateVisuals();
    onValueChanged.invoke(OpArg{text});
}

void InputField::appendText(const std::string& typed) { setText(text + typed); }

void InputField::backspace() {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte, so a two-byte "é" goes in one
    // backspace.
    std::size_t k = text.size() - 1;
    while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80) --k;
    std::string t = text.substr(0, k);
    text = t;  // already clean
    updateVisuals();
    onValueChanged.invoke(OpArg{text});
}

void InputField::focus() {
    if (!isInteractable()) return;
    focused_ = true;
}

void InputField::endEdit() {
    if (!focused_) return;
    // Cleared first, so a handler that calls endEdit() again does not run the event twice.
    focused_ = false;
    onEndEdit.invoke(OpArg{text});
}

void InputField::updateVisuals() const {
    if (Label* l = textComponent.get()) l->text = text;
    if (Label* p = placeholderComponent.get()) {
        if (p->alive()) p->object().setShown(text.empty());
        // Fills only an empty label; wording the label already has is kept.
        if (p->text.empty()) p->text = placeholder;
    }
}

// --- ScrollView --------------------------------------------------------------------------------

void ScrollView::setVerticalNormalizedPosition(float v) {
    if (!std::isfinite(v)) {
        log::warn(str("scroll view ", where(*this), ": position ", v, " refused"));
        return;
    }
    float before = verticalNormalizedPosition;
    verticalNormalizedPosition = std::clamp(v, 0.0f, 1.0f);
    if (verticalNormalizedPosition == before) return;
    if (alive()) engine().noteChange();  // the content moves: a new layout
    onValueChanged.invoke(OpArg{verticalNormalizedPosition});
}

void ScrollView::setHorizontalNormalizedPosition(float v) {
    if (!std::isfinite(v)) {
        log::warn(str("scroll view ", where(*this), ": position ", v, " refused"));
        return;
    }
    float before = horizontalNormalizedPosition;
    horizontalNormalizedPosition = std::clamp(v, 0.0f, 1.0f);
    // Runs no event: onValueChanged carries the vertical position only.
    if (horizontalNormalizedPosition != before && alive()) engine().noteChange();
}

void ScrollView::scrollByPixels(glm::vec2 delta) {
    // Dragging content up (positive y) moves towards its bottom, so the position falls.
    float spareY = contentSizePx.y - viewportSizePx.y;
    // With content 500 high in a viewport of 300, a drag of 50 up moves the position from 1 to 1 -
    // 50 / 200 = 0.75. Content that fits, or sizes not yet filled by a layout, leave nothing to
    // scroll or divide by.
    if (vertical && spareY > 0.0f) setVerticalNormalizedPosition(verticalNormalizedPosition - delta.y / spareY);
    float spareX = contentSizePx.x - viewportSizePx.x;
    if (horizontal && spareX > 0.0f)
        setHorizontalNormalizedPosition(horizontalNormalizedPosition - delta.x / spareX);
}

}  // namespace cl
