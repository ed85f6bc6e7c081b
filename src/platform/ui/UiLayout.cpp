// The layout pass: every shown widget's rectangle, scroll content in its viewport, and the list
// of what catches the pointer, from the cached tree.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"

namespace cl {

namespace {

// The measurements that preferredSize() and placeChildren() share, in screen pixels. cols is where
// a row wraps, usedCols how many columns really hold a child.
struct GridShape {
    int cols = 1, rows = 0, usedCols = 0;
    float cw = 0, ch = 0, sx = 0, sy = 0;
};

GridShape gridShape(const GridLayout& g, const UiRect& rect, float scale, int n) {
    GridShape s;
    s.cw = std::max(0.0f, g.cellSize.x * scale);
    s.ch = std::max(0.0f, g.cellSize.y * scale);
    s.sx = g.spacing.x * scale;
    s.sy = g.spacing.y * scale;
    float inner = rect.w - (g.padding.x + g.padding.y) * scale;
    // A row of k cells has k - 1 gaps, so one gap is added to the room before dividing: inner 320,
    // cells of 100 and gaps of 10 give floor(330 / 110) = 3 columns. At least one column remains
    // however narrow the room, and when cell plus gap is not positive all children go in one row.
    if (g.columns > 0) s.cols = g.columns;
    else if (s.cw + s.sx > 0.0f) s.cols = std::max(1, static_cast<int>(std::floor((inner + s.sx) / (s.cw + s.sx))));
    else s.cols = std::max(1, n);
    // Two children in a four-column grid are aligned as a block two columns wide.
    s.usedCols = std::min(s.cols, n);
    // Rounds up: 7 children in 3 columns take 3 rows.
    s.rows = n == 0 ? 0 : (n + s.cols - 1) / s.cols;
    return s;
}

}  // namespace

bool UiSystem::coversScreen(const UiRect& r) const {
    // Half a pixel of slack absorbs rounding from the scale arithmetic.
    return std::abs(r.x) < 0.5f && std::abs(r.y) < 0.5f && std::abs(r.w - screen_.x) < 0.5f && std::abs(r.h - screen_.y) < 0.5f;
}

void UiSystem::layout() {
    // nodes_ runs parallel to tree_. It gets its full size here, so references into it hold during
    // the visits, and a node that is not visited keeps its default state.
    nodes_.assign(tree_.size(), Node{});
    layoutOrder_.clear();
    hits_.clear();
    contentOf_.clear();
    viewportRects_.clear();
    viewportOf_.clear();

    std::vector<std::pair<int, Canvas*>> shown;
    for (int t : canvasRoots_) {
        SceneObject o = tree_[static_cast<std::size_t>(t)].object;
        if (!o.alive() || !o.shownInHierarchy()) continue;
        if (auto* c = o.getComponent<Canvas>()) shown.emplace_back(t, c);
    }
    // Lowest first, so the top canvas comes last in both layoutOrder_ and hits_. Equal orders keep
    // their order in canvasRoots_.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.second->sortOrder < b.second->sortOrder; });
    UiRect full{0, 0, screen_.x, screen_.y};
    for (auto& [t, c] : shown) {
        // Kept without uiScale_, because visit() uses it as the floor when it limits a panel's
        // growth.
        canvasScale_ = c->scaleFor(screen_);
        // The full rectangle goes in as the placed one, so a canvas fills the screen whatever its
        // own RectTransform says.
        visit(t, full, &full, false, {}, canvasScale_ * uiScale_);
    }

    // Transitions cover everything and, when they say so, take the pointer.
    for (ScreenTransition* tr : activeTransitions())
        if (tr->blocksInput) hits_.push_back({tr->object(), {0, 0, screen_.x, screen_.y}, false, {}});
}

// Both measuring and placing take their children from here, so a group's fitted size counts the
// same children it then places.
std::vector<int> UiSystem::laidOutChildren(int t) const {
    std::vector<int> out;
    for (int c : tree_[static_cast<std::size_t>(t)].children) {
        const TreeNode& n = tree_[static_cast<std::size_t>(c)];
        if (!n.object.shownSelf()) continue;
        if (n.parts.rect && !n.parts.rect->ignoreLayout) out.push_back(c);
    }
    return out;
}

std::optional<glm::vec2> UiSystem::preferredSize(int t, const UiRect& rect, float scale) const {
    const Parts& parts = tree_[static_cast<std::size_t>(t)].parts;
    // A grid fits only its height; the width stays, since the column count is worked out from it.
    // Padding is left, right, top, bottom in x, y, z, w.
    if (auto* g = parts.grid; g && g->fitContent) {
        std::vector<int> kids = laidOutChildren(t);
        GridShape s = gridShape(*g, rect, scale, static_cast<int>(kids.size()));
        float h = (g->padding.z + g->padding.w) * scale;
        // Three rows of 50 with gaps of 10 and padding of 5 above and below come to 150 + 20 + 10
        // = 180.
        if (s.rows > 0) h += s.rows * s.ch + (s.rows - 1) * s.sy;
        return glm::vec2(rect.w, h);
    }
    if (auto* l = parts.list; l && l->fitContent) {
        std::vector<int> kids = laidOutChildren(t);
        bool vert = l->direction == ListDirection::Vertical;
        float total = vert ? (l->padding.z + l->padding.w) * scale : (l->padding.x + l->padding.y) * scale;
        for (int k : kids) {
            const RectTransform* rt = tree_[static_cast<std::size_t>(k)].parts.rect;
            // A child's length is its sizeDelta alone, without its anchors, and a negative one
            // counts as zero; placeChildren() measures the same way.
            total += std::max(0.0f, (vert ? rt->sizeDelta.y : rt->sizeDelta.x) * scale);
        }
        if (!kids.empty()) total += (kids.size() - 1) * l->spacing * scale;
        return vert ? glm::vec2(rect.w, total) : glm::vec2(total, rect.h);
    }
    return std::nullopt;
}

void UiSystem::placeChildren(int t, const UiRect& rect, float scale, std::vector<std::pair<int, UiRect>>& out) const {
    const Parts& parts = tree_[static_cast<std::size_t>(t)].parts;
    auto rtOf = [&](int k) { return tree_[static_cast<std::size_t>(k)].parts.rect; };
    // A grid takes precedence over a list on the same object. Either one must append in child
    // order, which visit() relies on.
    if (auto* g = parts.grid) {
        std::vector<int> kids = laidOutChildren(t);
        int n = static_cast<int>(kids.size());
        if (n == 0) return;
        GridShape s = gridShape(*g, rect, scale, n);
        float padL = g->padding.x * scale, padR = g->padding.y * scale;
        float padT = g->padding.z * scale, padB = g->padding.w * scale;
        float blockW = s.usedCols * s.cw + (s.usedCols - 1) * s.sx;
        float blockH = s.rows * s.ch + (s.rows - 1) * s.sy;
        glm::vec2 f = alignmentFactors(g->childAlignment);
        float x0 = rect.x + padL + (rect.w - padL - padR - blockW) * f.x;
        // y points up, so spare height is taken off the top edge: with f.y 0.5, a block of 100 in
        // a room of 300 starts 100 below the top.
        float top = rect.top() - padT - (rect.h - padT - padB - blockH) * (1.0f - f.y);
        // Fills each row from the left, with row 0 at the top.
        for (int i = 0; i < n; ++i) {
            int col = i % s.cols, row = i / s.cols;
            out.emplace_back(kids[static_cast<std::size_t>(i)],
                             UiRect{x0 + col * (s.cw + s.sx), top - row * (s.ch + s.sy) - s.ch, s.cw, s.ch});
        }
        return;
    }
    if (auto* l = parts.list) {
        std::vector<int> kids = laidOutChildren(t);
        if (kids.empty()) return;
        bool vert = l->direction == ListDirection::Vertical;
        float padL = l->padding.x * scale, padR = l->padding.y * scale;
        float padT = l->padding.z * scale, padB = l->padding.w * scale;
        float gap = l->spacing * scale;
        float availW = rect.w - padL - padR, availH = rect.h - padT - padB;
        float total = (kids.size() - 1) * gap;
        // If the children need more than the room, the spare space below turns negative and they
        // overflow according to the alignment.
        for (int k : kids) total += std::max(0.0f, (vert ? rtOf(k)->sizeDelta.y : rtOf(k)->sizeDelta.x) * scale);
        glm::vec2 f = alignmentFactors(l->childAlignment);
        if (vert) {
            // The top edge of the next child, moving down.
            float y = rect.top() - padT - (availH - total) * (1.0f - f.y);
            for (int k : kids) {
                const RectTransform* rt = rtOf(k);
                float h = std::max(0.0f, rt->sizeDelta.y * scale);
                // Stretching acts only across the list's direction; along it, children keep their
                // own length.
                float w = l->stretchChildren ? availW : std::max(0.0f, rt->sizeDelta.x * scale);
                out.emplace_back(k, UiRect{rect.x + padL + (availW - w) * f.x, y - h, w, h});
                y -= h + gap;
            }
        } else {
            float x = rect.x + padL + (availW - total) * f.x;
            for (int k : kids) {
                const RectTransform* rt = rtOf(k);
                float w = std::max(0.0f, rt->sizeDelta.x * scale);
                float h = l->stretchChildren ? availH : std::max(0.0f, rt->sizeDelta.y * scale);
                out.emplace_back(k, UiRect{x, rect.y + padB + (availH - h) * f.y, w, h});
                x += w + gap;
            }
        }
    }
}

void UiSystem::visit(int t, const UiRect& parentRect, const UiRect* placed, bool clipped, UiRect clip,
                     float scale) {
    const TreeNode& tn = tree_[static_cast<std::size_t>(t)];
    SceneObject o = tn.object;
    const Parts& parts = tn.parts;
    RectTransform* rt = parts.rect;
    // A panel whose layout needs some room grows with a UI scale above 1 only while its parent
    // still gives it that room.
    if (LayoutRoom* room = parts.room; room && uiScale_ > 1.0f && room->minimumSize.x > 0.0f && room->minimumSize.y > 0.0f) {
        // With a canvas scale of 1 and an incoming 1.5, a minimum of 400 × 300 in a 480 × 600
        // parent fits at 1.2, so 1.2 is used. In a parent 320 wide it would fit at 0.8, but the
        // scale stops at 1. A scale already smaller than these is left alone.
        float base = canvasScale_;
        float fits = std::min(parentRect.w / room->minimumSize.x, parentRect.h / room->minimumSize.y);
        scale = std::min(scale, std::max(base, fits));
    }
    // A rectangle given by a layout group overrides the widget's own anchors.
    UiRect rect = placed ? *placed : (rt ? rt->resolve(parentRect, scale) : parentRect);
    // A window of fixed size on a screen-wide parent that it no longer fits (a large UI scale on
    // a small screen) is drawn smaller, and whole, instead of being cut off at the screen's edges.
    if (!placed && rt && rt->anchorMin == rt->anchorMax && coversScreen(parentRect) && rect.w > 0.0f && rect.h > 0.0f) {
        // With both anchors at one point the size is just sizeDelta times the scale, so
        // multiplying the scale by k makes it fit exactly. The lower scale also goes down to the
        // children, and text and offsets shrink along with the frame.
        float k = std::min(parentRect.w * kWindowFitWidth / rect.w, parentRect.h * kWindowFitHeight / rect.h);
        if (k < 1.0f) {
            scale *= k;
            rect = rt->resolve(parentRect, scale);
        }
    }

    // Done before the children are visited, so any change to them counts in this same pass.
    if (parts.slider) parts.slider->updateVisuals();
    if (parts.field) parts.field->updateVisuals();  // the placeholder shows from the start

    if (auto pref = preferredSize(t, rect, scale)) {
        glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        // The pivot point stays put while the size changes: with pivot.y 1, growing from 100 to
        // 180 keeps the top edge and extends downwards.
        glm::vec2 at = rect.min() + rect.size() * pivot;
        rect = {at.x - pref->x * pivot.x, at.y - pref->y * pivot.y, pref->x, pref->y};
    }

    // Scroll content sits where the scroll position puts it inside its viewport.
    if (auto it = contentOf_.find(o.id().index); it != contentOf_.end() && it->second->alive() &&
                                                 it->second->content == o) {
        // Found only if the scroll view was visited before its content, as that visit fills
        // contentOf_. Until a viewport has been recorded, the parent's rectangle stands in for it.
        ScrollView& sv = *it->second;
        UiRect view = parentRect;
        if (auto v = viewportRects_.find(sv.object().id().index); v != viewportRects_.end()) view = v->second;
        sv.contentSizePx = rect.size();
        sv.viewportSizePx = view.size();
        if (sv.vertical) {
            float spare = std::max(0.0f, rect.h - view.h);
            // Position 1 lines up the tops and 0 the bottoms: with a view from 0 to 200 and
            // content 500 tall, rect.y is -300 at 1 and 0 at 0. Content shorter than the view has
            // no spare and stays at the top.
            rect.y = view.top() + spare * (1.0f - sv.verticalNormalizedPosition) - rect.h;
        }
        if (sv.horizontal) {
            float spare = std::max(0.0f, rect.w - view.w);
            // Horizontally, position 0 shows the left end.
            rect.x = view.x - spare * sv.horizontalNormalizedPosition;
        }
    }

    Node& n = nodes_[static_cast<std::size_t>(t)];
    n = {true, rect, clipped, clip, scale};
    layoutOrder_.push_back(t);
    // Added before the children's hits, so the backwards search in hitInternal() finds the
    // children first.
    addHits(t, n);

    bool clipsChildren = false;
    if (ScrollView* sv = parts.scroll; sv && sv->enabled()) {
        // Must be entered before the children are visited below, since the content looks itself up
        // here.
        if (sv->content.alive()) contentOf_[sv->content.id().index] = sv;
        if (!sv->viewport.alive() || sv->viewport == o) {
            viewportRects_[o.id().index] = rect;
            clipsChildren = true;
        } else {
            viewportOf_[sv->viewport.id().index] = sv;
        }
    }
    // A viewport below its scroll view clips what it holds.
    if (auto it = viewportOf_.find(o.id().index); it != viewportOf_.end() && it->second->alive() &&
                                                  it->second->viewport == o) {
        // Stored under the scroll view's index, not the viewport's own, because the content looks
        // it up through its scroll view.
        viewportRects_[it->second->object().id().index] = rect;
        clipsChildren = true;
    }
    UiRect childClip = clip;
    // Nested clips only ever narrow: a list inside a list shows no more than the outer one lets
    // through.
    if (clipsChildren) childClip = clipped ? clip.intersect(rect) : rect;
    bool childClipped = clipped || clipsChildren;

    std::vector<std::pair<int, UiRect>> placements;
    placeChildren(t, rect, scale, placements);
    std::size_t next = 0;  // placements are in child order
    for (int c : tree_[static_cast<std::size_t>(t)].children) {
        if (!tree_[static_cast<std::size_t>(c)].object.shownSelf()) continue;
        const UiRect* p = nullptr;
        // A child that is missing from placements, for instance one with ignoreLayout, gets no
        // rectangle and is resolved from its own anchors, while next waits for the following
        // match.
        if (next < placements.size() && placements[next].first == c) p = &placements[next++].second;
        visit(c, rect, p, childClipped, childClip, scale);
    }
}

void UiSystem::addHits(int t, const Node& n) {
    const TreeNode& tn = tree_[static_cast<std::size_t>(t)];
    const Parts& parts = tn.parts;
    bool anyGraphic = false;
    for (Graphic* g : parts.graphics) {
        if (!g->enabled()) continue;
        // Set even for a graphic that is not a raycast target, so a control whose graphics all
        // decline the pointer stays untouchable and does not get the fallback below.
        anyGraphic = true;
        if (g->raycastTarget) hits_.push_back({tn.object, n.rect, n.clipped, n.clip});
    }
    // A control with no graphic at all still takes the pointer over its rectangle.
    if (!anyGraphic) {
        bool control = false;
        if (parts.selectable && parts.selectable->enabled()) control = true;
        if (parts.scroll && parts.scroll->enabled()) control = true;
        if (control) hits_.push_back({tn.object, n.rect, n.clipped, n.clip});
    }
}

}  // namespace cl
