#pragma once
// Where a widget sits: anchors in the parent's rectangle plus offsets in reference pixels, laid
// out for whatever screen the game runs on. Screen rectangles are in pixels from the bottom-left
// corner, y up (as Input's pointer positions); UiRect::flipped gives top-left ones for drawing.
//
// The model: the anchors pick a box inside the parent (anchorMin..anchorMax, 0..1 each way);
// the widget's size is that box's size plus sizeDelta; its pivot point sits at the box's own
// pivot point moved by anchoredPosition. So anchors 0..1 with sizeDelta (-40, -40) is a panel
// 20 px in from every edge, and anchors (1, 1) with sizeDelta (200, 80), pivot (1, 1) and
// anchoredPosition (-10, -10) is a 200 × 80 box 10 px from the top-right corner.

#include <glm/vec2.hpp>

#include "platform/core/Object.h"
#include "platform/graphics/EnumField.h"

namespace cl {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, pixels

    float right() const { return x + w; }
    float top() const { return y + h; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 size() const { return {w, h}; }
    glm::vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    UiRect intersect(const UiRect& o) const;
    // The same rectangle measured from the top-left corner of a screen `screenHeight` tall.
    UiRect flipped(float screenHeight) const { return {x, screenHeight - y - h, w, h}; }
    bool operator==(const UiRect&) const = default;
};

class RectTransform : public Component {
    CL_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f};  // reference pixels
    glm::vec2 sizeDelta{100.0f, 100.0f};  // reference pixels
    bool ignoreLayout = false;  // a layout group leaves this child where it is

    // The rectangle inside `parent` (pixels) at `scale` screen pixels per reference pixel.
    UiRect resolve(const UiRect& parent, float scale) const;

    // Conveniences for code that builds widgets.
    void stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);  // fill the parent, inset
    void place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = {0, 0});  // fixed size at one anchor
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
template <>
struct EnumNames<CanvasScaleMode> {
    static constexpr std::pair<CanvasScaleMode, std::string_view> values[] = {
        {CanvasScaleMode::ConstantPixelSize, "ConstantPixelSize"},
        {CanvasScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};
template <>
struct EnumNames<ScreenMatchMode> {
    static constexpr std::pair<ScreenMatchMode, std::string_view> values[] = {
        {ScreenMatchMode::MatchWidthOrHeight, "MatchWidthOrHeight"},
        {ScreenMatchMode::Expand, "Expand"},
        {ScreenMatchMode::Shrink, "Shrink"}};
};

// The root of a widget tree: covers the whole screen and sets the scale of reference pixels.
class Canvas : public Component {
    CL_COMPONENT(Canvas)
public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0: follow the width, 1: the height, between: blend
    float scaleFactor = 1.0f;         // ConstantPixelSize
    int sortOrder = 0;                // higher canvases draw on top

    // Screen pixels per reference pixel on a screen of this size.
    float scaleFor(glm::vec2 screen) const;
};

}  // namespace cl
