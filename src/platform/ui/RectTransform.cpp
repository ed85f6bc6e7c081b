/*
 * Turns anchors, offsets and a scale into pixel rectangles, and derives that scale from the screen
 * size. In resolve() the scale multiplies only sizeDelta and anchoredPosition, because the anchor
 * box is already measured in the parent's pixels.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace cl {

UiRect UiRect::intersect(const UiRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(right(), o.right()), y1 = std::min(top(), o.top());
    // Rectangles that do not meet give zero width or height, and contains() is then false for
    // every point.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

UiRect RectTransform::resolve(const UiRect& parent, float scale) const {
    glm::vec2 pmin = parent.min(), psize = parent.size();
    glm::vec2 boxMin = pmin + psize * anchorMin;
    glm::vec2 boxMax = pmin + psize * anchorMax;
    glm::vec2 box = boxMax - boxMin;
    glm::vec2 size = glm::max(box + sizeDelta * scale, glm::vec2(0.0f));
    glm::vec2 pivotAt = boxMin + box * pivot + anchoredPosition * scale;
    glm::vec2 lo = pivotAt - size * pivot;
    return {lo.x, lo.y, size.x, size.y};
}

void RectTransform::stretch(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    sizeDelta = {-(left + right), -(bottom + top)};
    // The pivot is in the middle, so uneven insets move it by half their difference: left 30 and
    // right 10 give sizeDelta.x -40 and a shift of 10.
    anchoredPosition = {(left - right) * 0.5f, (bottom - top) * 0.5f};
}

void RectTransform::place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    anchorMin = anchorMax = anchor;
    pivot = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

float Canvas::scaleFor(glm::vec2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::isfinite(scaleFactor) && scaleFactor > 0.0f ? scaleFactor : 1.0f;
    // The negated comparisons also turn away NaN.
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(screen.x > 0.0f) ||
        !(screen.y > 0.0f))
        return 1.0f;
    float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    // Blend in log space so that 0.5 treats a wider and a taller screen alike.
    float m = std::clamp(std::isfinite(matchWidthOrHeight) ? matchWidthOrHeight : 0.5f, 0.0f, 1.0f);
    // A 3840 × 1080 screen against 1920 × 1080 has sx 2 and sy 1, so m 0.5 gives about 1.41.
    return std::exp2(std::log2(sx) * (1.0f - m) + std::log2(sy) * m);
}

}  // namespace cl
