#pragma once
// Widgets the player works: buttons, toggles, sliders, text input fields and scroll views. They
// react through UiSystem (presses, drags, typing) or through code; each change runs its bound
// event the same way either way.

#include <string>

#include "platform/content/Event.h"
#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"
#include "platform/ui/Widgets.h"

namespace cl {

// Anything that takes a press. Its tint colours multiply the graphic on the same object.
class Selectable : public Behaviour {
public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    // Interactable, enabled and shown: what a press needs.
    bool isInteractable() const { return interactable && alive() && activeAndEnabled(); }
    void SetInteractable(bool on) { interactable = on; }

    // A press and release over this widget (UiSystem calls it; code may too).
    virtual void click() {}

    // The pointer (or a key standing for it) went down on this widget, and came up again
    // wherever it is then. Between the two the widget reads as pressed, for drawing and for
    // controls that act while held.
    void pointerDown();
    void pointerUp();
    bool isPressed() const { return pressed_; }

    // Hidden or switched off while held: the hold ends, so nothing stays pressed unseen.
    void onHidden() override { pointerUp(); }

protected:
    virtual void pressed() {}
    virtual void released() {}

private:
    bool pressed_ = false;
};

class Button : public Selectable {
    CL_COMPONENT(Button)
public:
    Event onClick;
    Event onPointerDown;  // runs when a press starts on the button
    Event onPointerUp;    // runs when that press ends, over the button or not

    void click() override;
    void Click() { click(); }

protected:
    void pressed() override { onPointerDown.invoke(); }
    void released() override { onPointerUp.invoke(); }
};

class Toggle : public Selectable {
    CL_COMPONENT(Toggle)
public:
    bool isOn = true;
    SceneObject graphic;  // the check mark: shown while on
    Event onValueChanged;  // the new state (bool)

    void setIsOn(bool on);                // runs onValueChanged when the state changes
    void setIsOnWithoutNotify(bool on);
    void click() override { setIsOn(!isOn); }
    void SetIsOn(bool on) { setIsOn(on); }
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
template <>
struct EnumNames<SliderDirection> {
    static constexpr std::pair<SliderDirection, std::string_view> values[] = {
        {SliderDirection::LeftToRight, "LeftToRight"},
        {SliderDirection::RightToLeft, "RightToLeft"},
        {SliderDirection::BottomToTop, "BottomToTop"},
        {SliderDirection::TopToBottom, "TopToBottom"}};
};

class Slider : public Selectable {
    CL_COMPONENT(Slider)
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    SceneObject fillRect;    // stretched from the start to the value
    SceneObject handleRect;  // placed at the value
    Event onValueChanged;    // the new value (float)

    // Clamped to the range (rounded for whole numbers); runs onValueChanged with the new value
    // when it changes, exactly as a drag does. A value that is not a number is refused.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;  // 0..1 along the range
    void setNormalizedValue(float t);
    void SetValue(float v) { setValue(v); }

    // Points the fill and handle rectangles at the value (the layout does this every pass).
    void updateVisuals() const;
    bool vertical() const {
        return direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    }
    bool reversed() const {
        return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    }

private:
    float clampValue(float v) const;
};

class InputField : public Selectable {
    CL_COMPONENT(InputField)
public:
    std::string text;
    std::string placeholder;      // shown while the text is empty
    int characterLimit = 0;       // characters (not bytes); 0: no limit
    bool multiLine = false;
    Ref<Label> textComponent;         // shows the text, when set
    Ref<Label> placeholderComponent;  // shown while empty, when set
    Event onValueChanged;  // the text, after every change
    Event onEndEdit;       // the text, when editing ends

    // Takes text as typed: control characters and broken UTF-8 are dropped, line breaks too
    // unless multiLine, and the result is cut at the character limit.
    void setText(const std::string& t);
    void appendText(const std::string& typed);
    void backspace();
    void focus();
    void endEdit();  // runs onEndEdit once per editing session
    bool focused() const { return focused_; }
    std::string sanitize(const std::string& typed) const;
    void updateVisuals() const;

    void SetText(const std::string& t) { setText(t); }
    void Clear() { setText(""); }
    void click() override { focus(); }

private:
    bool focused_ = false;
};

// A window onto content taller (or wider) than itself. Positions are normalised: vertical 1 is
// the top of the content, 0 the bottom; horizontal 0 is the left edge.
class ScrollView : public Behaviour {
    CL_COMPONENT(ScrollView)
public:
    SceneObject content;   // moved by the scroll; its height is the scrolled length
    SceneObject viewport;  // clips the content; none: the scroll view's own rectangle
    bool vertical = true;
    bool horizontal = false;
    float verticalNormalizedPosition = 1.0f;
    float horizontalNormalizedPosition = 0.0f;
    float scrollSensitivity = 30.0f;  // reference pixels per wheel step
    Event onValueChanged;  // the vertical position (float)

    // Clamped to 0..1; runs onValueChanged on a change; a value that is not a number is refused.
    void setVerticalNormalizedPosition(float v);
    void setHorizontalNormalizedPosition(float v);
    void SetVerticalNormalizedPosition(float v) { setVerticalNormalizedPosition(v); }
    void SetHorizontalNormalizedPosition(float v) { setHorizontalNormalizedPosition(v); }
    // Moves the content by pixels (a drag or the wheel), measured on the last layout.
    void scrollByPixels(glm::vec2 delta);

    // Filled by the layout: content and viewport sizes in pixels.
    glm::vec2 contentSizePx{0.0f};
    glm::vec2 viewportSizePx{0.0f};
};

}  // namespace cl
