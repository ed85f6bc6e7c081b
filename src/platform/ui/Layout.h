#pragma once
// Layout groups place their shown children (those with a RectTransform and without
// ignoreLayout), in child order, from the top-left. With fitContent the group's own height (a
// vertical list or grid) or width (a horizontal list) grows to hold them, so a scroll view's
// content can be a group that is exactly as long as its entries.
//
// Padding is (left, right, top, bottom) in reference pixels.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Object.h"
#include "platform/ui/Widgets.h"

namespace cl {

class GridLayout : public Component {
    CL_COMPONENT(GridLayout)
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 spacing{0.0f};
    glm::vec4 padding{0.0f};
    int columns = 0;  // 0: as many as fit the width
    TextAlign childAlignment = TextAlign::UpperLeft;
    bool fitContent = false;
};

enum class ListDirection { Vertical, Horizontal };
template <>
struct EnumNames<ListDirection> {
    static constexpr std::pair<ListDirection, std::string_view> values[] = {
        {ListDirection::Vertical, "Vertical"}, {ListDirection::Horizontal, "Horizontal"}};
};

class ListLayout : public Component {
    CL_COMPONENT(ListLayout)
public:
    ListDirection direction = ListDirection::Vertical;
    float spacing = 0.0f;
    glm::vec4 padding{0.0f};
    TextAlign childAlignment = TextAlign::UpperLeft;
    bool stretchChildren = true;  // children take the full width (vertical) or height (horizontal)
    bool fitContent = false;
};

// The room, in reference pixels, that a panel's layout needs to hold its widgets without
// overlaps. A UI scale above 1 grows the panel (and all below it) only as far as its parent still
// gives it that much room; a smaller UI scale always applies.
class LayoutRoom : public Component {
    CL_COMPONENT(LayoutRoom)
public:
    glm::vec2 minimumSize{0.0f};
};

}  // namespace cl
