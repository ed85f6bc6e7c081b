#pragma once
// The visible widgets: images (panels are images too) and text labels. Each is drawn in its
// object's laid-out rectangle; a shown graphic with raycastTarget set catches the pointer, so a
// panel over a button takes its press.

#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"
#include "platform/ui/RectTransform.h"

namespace cl {

// A behaviour so that a disabled one is neither drawn nor hit.
class Graphic : public Behaviour {
public:
    Color color;
    bool raycastTarget = true;

    void setColor(const Color& c) { color = c; }
    void SetAlpha(float a) { color.a = a; }
    void SetEnabled(bool on) { setEnabled(on); }
    void SetRaycastTarget(bool on) { raycastTarget = on; }
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<ImageType, std::string_view> values[] = {
        {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::pair<FillMethod, std::string_view> values[] = {
        {FillMethod::Horizontal, "Horizontal"},
        {FillMethod::Vertical, "Vertical"},
        {FillMethod::Radial360, "Radial360"}};
};

class Image : public Graphic {
    CL_COMPONENT(Image)
public:
    Sprite sprite;  // none: a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1, used when type is Filled
    bool preserveAspect = false;

    // Clamped to 0..1; a value that is not a number is refused.
    void setFillAmount(float amount);
    void SetFillAmount(float amount) { setFillAmount(amount); }
    void SetSprite(const std::string& name) { sprite.name = name; }
};

// A panel is an image used as a background or a cover; it exists as a type of its own so that
// content reads as it is meant.
class Panel : public Image {
    CL_COMPONENT(Panel)
public:
    // The dim layer of a dialog: it darkens the whole screen under it, and the front end lays
    // its colour over the screen's own banners too, so they do not stay bright over the dim.
    bool modal = false;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAlign> {
    static constexpr std::pair<TextAlign, std::string_view> values[] = {
        {TextAlign::UpperLeft, "UpperLeft"},     {TextAlign::UpperCenter, "UpperCenter"},
        {TextAlign::UpperRight, "UpperRight"},   {TextAlign::MiddleLeft, "MiddleLeft"},
        {TextAlign::MiddleCenter, "MiddleCenter"}, {TextAlign::MiddleRight, "MiddleRight"},
        {TextAlign::LowerLeft, "LowerLeft"},     {TextAlign::LowerCenter, "LowerCenter"},
        {TextAlign::LowerRight, "LowerRight"}};
};
// 0, 0.5 or 1 across and up for an alignment (UpperLeft → (0, 1)).
glm::vec2 alignmentFactors(TextAlign a);

class Label : public Graphic {
    CL_COMPONENT(Label)
public:
    std::string text;
    FontAsset font;
    float fontSize = 32.0f;  // reference pixels
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;

    void SetText(const std::string& t) { text = t; }
};

}  // namespace cl
