// Registration of every widget type for content files.

#include "platform/content/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Effects.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/VectorGraphic.h"
#include "platform/ui/Widgets.h"

namespace cl {
namespace {

// A base class's member as a member of T, for the registry's typed builders.
template <class T, class M, class B>
M T::*as(M B::*member) {
    // A pointer to an inherited member has the base's type: &Label::color is a Color Graphic::*,
    // not a Color Label::*. The cast converts it so that the builder sees a member of T. Callers
    // name T, while M and B are deduced; a T that does not derive from B fails to compile.
    return static_cast<M T::*>(member);
}

// Adds what Image, Panel and Label share. The builder comes in by non-const reference and goes
// back out, so a caller can go on chaining the fields of its own type.
template <class T>
TypeBuilder<T>& graphic(TypeBuilder<T>& b) {
    // Only the fields go through as; the operations are handed over as plain members of Graphic.
    return b.field("color", as<T>(&Graphic::color))
        .field("raycastTarget", as<T>(&Graphic::raycastTarget))
        .op("SetAlpha", &Graphic::SetAlpha)
        .op("SetEnabled", &Graphic::SetEnabled)
        .op("SetRaycastTarget", &Graphic::SetRaycastTarget);
}

// Builds on graphic, so a type passed here must not be passed to graphic as well, or the shared
// names would be registered twice.
template <class T>
TypeBuilder<T>& image(TypeBuilder<T>& b) {
    return graphic(b)
        .field("sprite", as<T>(&Image::sprite))
        .field("imageType", as<T>(&Image::type))  // "type" names the component itself
        .field("fillMethod", as<T>(&Image::fillMethod))
        .field("fillOrigin", as<T>(&Image::fillOrigin))
        .field("fillAmount", as<T>(&Image::fillAmount))
        .field("preserveAspect", as<T>(&Image::preserveAspect))
        .op("SetFillAmount", &Image::SetFillAmount)
        .op("SetSprite", &Image::SetSprite);
}

// The shared part of Button, Toggle, Slider and InputField. The four colours are the ones tintFor
// chooses between, and interactable decides whether disabledColor wins.
template <class T>
TypeBuilder<T>& selectable(TypeBuilder<T>& b) {
    return b.field("interactable", as<T>(&Selectable::interactable))
        .field("normalColor", as<T>(&Selectable::normalColor))
        .field("highlightedColor", as<T>(&Selectable::highlightedColor))
        .field("pressedColor", as<T>(&Selectable::pressedColor))
        .field("disabledColor", as<T>(&Selectable::disabledColor))
        .op("SetInteractable", &Selectable::SetInteractable);
}

}  // namespace

// The quoted names are what content files use, so they have to stay as they are even when a C++
// member is renamed. A new member of Graphic, Image or Selectable belongs in the matching helper
// above, which gives it to each type that uses the helper.
void registerUiTypes(TypeRegistry& r) {
    registerKeyShortcutTypes(r);
    // These members are RectTransform's own, so their pointers need no cast. There are no
    // operations here, only values for the layout to read.
    r.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("ignoreLayout", &RectTransform::ignoreLayout);
    // The canvas's own scale is multiplied by the player's UI scale: 2 here and 1.5 there give 3
    // screen pixels per reference pixel. Canvases with a higher sortOrder are drawn later and take
    // the pointer first.
    r.add<Canvas>("Canvas")
        .field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("screenMatchMode", &Canvas::screenMatchMode)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortOrder", &Canvas::sortOrder);

    // The builder is kept in a named local because the helpers take a non-const reference.
    auto img = r.add<Image>("Image");
    image(img);
    auto panel = r.add<Panel>("Panel");
    // image returns a builder of Panel, not of Image, so modal can follow directly. emitGraphics
    // finds panels among the images by a dynamic_cast and copies this flag to the draw item.
    image(panel).field("modal", &Panel::modal);
    auto label = r.add<Label>("Label");
    // A label takes only the graphic part and has no sprite or fill. Its fontSize is in reference
    // pixels: 24 on a canvas laid out at scale 1.5 is drawn at 36.
    graphic(label)
        .field("text", &Label::text)
        .field("font", &Label::font)
        .field("fontSize", &Label::fontSize)
        .field("alignment", &Label::alignment)
        .field("wrap", &Label::wrap)
        .op("SetText", &Label::SetText);

    auto button = r.add<Button>("Button");
    // The events are registered as fields, so content can fill them in, while Click is an
    // operation that another widget's event can be bound to.
    selectable(button)
        .field("onClick", &Button::onClick)
        .field("onPointerDown", &Button::onPointerDown)
        .field("onPointerUp", &Button::onPointerUp)
        .op("Click", &Button::Click);
    auto toggle = r.add<Toggle>("Toggle");
    // The "graphic" field is Toggle's own member and has nothing to do with the graphic helper,
    // which toggles do not use.
    selectable(toggle)
        .field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .op("SetIsOn", &Toggle::SetIsOn);
    auto slider = r.add<Slider>("Slider");
    // Names count per type: "direction" here and in ListLayout point at different members.
    selectable(slider)
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("SetValue", &Slider::SetValue);
    auto field = r.add<InputField>("InputField");
    // While textComponent refers to no living object, emitGraphics draws the text itself, or the
    // placeholder string when the text is empty.
    selectable(field)
        .field("text", &InputField::text)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::characterLimit)
        .field("multiLine", &InputField::multiLine)
        .field("textComponent", &InputField::textComponent)
        .field("placeholderComponent", &InputField::placeholderComponent)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit)
        .op("SetText", &InputField::SetText)
        .op("Clear", &InputField::Clear);
    // Not passed through selectable, so a scroll view has no interactable flag or state colours of
    // its own here.
    r.add<ScrollView>("ScrollView")
        .field("content", &ScrollView::content)
        .field("viewport", &ScrollView::viewport)
        .field("vertical", &ScrollView::vertical)
        .field("horizontal", &ScrollView::horizontal)
        .field("verticalNormalizedPosition", &ScrollView::verticalNormalizedPosition)
        .field("horizontalNormalizedPosition", &ScrollView::horizontalNormalizedPosition)
        .field("scrollSensitivity", &ScrollView::scrollSensitivity)
        .field("onValueChanged", &ScrollView::onValueChanged)
        .op("SetVerticalNormalizedPosition", &ScrollView::SetVerticalNormalizedPosition)
        .op("SetHorizontalNormalizedPosition", &ScrollView::SetHorizontalNormalizedPosition);

    r.add<GridLayout>("GridLayout")
        .field("cellSize", &GridLayout::cellSize)
        .field("spacing", &GridLayout::spacing)
        .field("padding", &GridLayout::padding)
        .field("columns", &GridLayout::columns)
        .field("childAlignment", &GridLayout::childAlignment)
        .field("fitContent", &GridLayout::fitContent);
    r.add<LayoutRoom>("LayoutRoom").field("minimumSize", &LayoutRoom::minimumSize);
    r.add<ListLayout>("ListLayout")
        .field("direction", &ListLayout::direction)
        .field("spacing", &ListLayout::spacing)
        .field("padding", &ListLayout::padding)
        .field("childAlignment", &ListLayout::childAlignment)
        .field("stretchChildren", &ListLayout::stretchChildren)
        .field("fitContent", &ListLayout::fitContent);

    // buildDrawList reads kind and color afresh for each list; for a fade, the alpha set here is
    // the most it reaches at a cover of 1.
    r.add<ScreenTransition>("ScreenTransition")
        .field("kind", &ScreenTransition::kind)
        .field("color", &ScreenTransition::color)
        .field("duration", &ScreenTransition::duration)
        .field("useUnscaledTime", &ScreenTransition::useUnscaledTime)
        .field("blocksInput", &ScreenTransition::blocksInput)
        .op("Play", &ScreenTransition::Play)
        .op("PlayAfter", &ScreenTransition::PlayAfter);
    // The colour, width and angle are copied onto the widget's first enabled graphic when a sweep
    // is showing. SetEnabled here switches the effect, not the graphics under it.
    r.add<ShineEffect>("ShineEffect")
        .field("color", &ShineEffect::color)
        .field("width", &ShineEffect::width)
        .field("angle", &ShineEffect::angle)
        .field("duration", &ShineEffect::duration)
        .field("interval", &ShineEffect::interval)
        .field("loop", &ShineEffect::loop)
        .field("useUnscaledTime", &ShineEffect::useUnscaledTime)
        .op("Play", &ShineEffect::Play)
        .op("SetEnabled", &ShineEffect::SetEnabled);
    registerVectorGraphicTypes(r);
}

}  // namespace cl
