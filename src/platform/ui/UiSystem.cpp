#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Layout.h"

namespace cl {

namespace {

constexpr float kDragThreshold = 10.0f;  // pixels a press may wander before it becomes a scroll

Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The first enabled T on o or its parents: where a pointer event on o goes.
template <class T>
T* handlerUp(SceneObject o) {
    for (; o.alive(); o = o.parent())
        for (T* c : o.getComponents<T>())
            if (c->enabled()) return c;
    return nullptr;
}

// Children a layout group arranges, in order.
std::vector<std::pair<SceneObject, RectTransform*>> laidOutChildren(SceneObject o) {
    std::vector<std::pair<SceneObject, RectTransform*>> out;
    for (SceneObject ch : o.children()) {
        if (!ch.shownSelf()) continue;
        auto* rt = ch.getComponent<RectTransform>();
        if (rt && !rt->ignoreLayout) out.emplace_back(ch, rt);
    }
    return out;
}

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
    if (g.columns > 0) s.cols = g.columns;
    else if (s.cw + s.sx > 0.0f) s.cols = std::max(1, static_cast<int>(std::floor((inner + s.sx) / (s.cw + s.sx))));
    else s.cols = std::max(1, n);
    s.usedCols = std::min(s.cols, n);
    s.rows = n == 0 ? 0 : (n + s.cols - 1) / s.cols;
    return s;
}

}  // namespace

UiRect DrawItem::filledRect() const {
    if (imageType != ImageType::Filled) return rect;
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    UiRect r = rect;
    if (fillMethod == FillMethod::Horizontal) {
        r.w = rect.w * a;
        if (fillOrigin == 1) r.x = rect.right() - r.w;
    } else if (fillMethod == FillMethod::Vertical) {
        r.h = rect.h * a;
        if (fillOrigin == 1) r.y = rect.top() - r.h;
    }
    return r;
}

std::string_view pressOutcomeName(PressOutcome o) {
    switch (o) {
        case PressOutcome::Pressed: return "pressed";
        case PressOutcome::NotFound: return "not found";
        case PressOutcome::NotAWidget: return "not a widget";
        case PressOutcome::Hidden: return "hidden";
        case PressOutcome::NotOnCanvas: return "not on a canvas";
        case PressOutcome::OutOfView: return "out of view";
        case PressOutcome::NoHitArea: return "no hit area";
        case PressOutcome::Covered: return "covered";
        case PressOutcome::NotInteractable: return "not interactable";
    }
    return "?";
}

struct UiSystem::Parts {
    RectTransform* rect = nullptr;
    Slider* slider = nullptr;
    GridLayout* grid = nullptr;
    ListLayout* list = nullptr;
    ScrollView* scroll = nullptr;
    ShineEffect* shine = nullptr;
    Selectable* selectable = nullptr;
    InputField* field = nullptr;
    std::vector<Graphic*> graphics;  // in component order

    explicit Parts(SceneObject o) {
        for (Component* c : o.components()) {
            if (auto* g = dynamic_cast<Graphic*>(c)) graphics.push_back(g);
            else if (auto* r = dynamic_cast<RectTransform*>(c)) rect = rect ? rect : r;
            else if (auto* s = dynamic_cast<Selectable*>(c)) {
                if (!selectable) selectable = s;
                if (auto* sl = dynamic_cast<Slider*>(s); sl && !slider) slider = sl;
                if (auto* f = dynamic_cast<InputField*>(s); f && !field) field = f;
            } else if (auto* gl = dynamic_cast<GridLayout*>(c)) grid = grid ? grid : gl;
            else if (auto* ll = dynamic_cast<ListLayout*>(c)) list = list ? list : ll;
            else if (auto* sv = dynamic_cast<ScrollView*>(c)) scroll = scroll ? scroll : sv;
            else if (auto* sh = dynamic_cast<ShineEffect*>(c)) shine = shine ? shine : sh;
        }
    }
};

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

void UiSystem::setScreenSize(glm::vec2 pixels) {
    if (!(pixels.x >= 1.0f) || !(pixels.y >= 1.0f) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
        log::warn(str("ui: screen size ", pixels.x, "x", pixels.y, " refused"));
        return;
    }
    screen_ = pixels;
}

// --- layout ------------------------------------------------------------------------------------

void UiSystem::refreshLayout() { rebuild(); }

const std::vector<DrawItem>& UiSystem::drawList() {
    rebuild();
    return draw_;
}

std::optional<UiRect> UiSystem::rectOf(SceneObject object) {
    rebuild();
    if (!object.alive()) return std::nullopt;
    auto it = nodeIndex_.find(object.id().index);
    if (it == nodeIndex_.end() || !(nodes_[it->second].object == object)) return std::nullopt;
    return nodes_[it->second].rect;
}

void UiSystem::rebuild() {
    nodes_.clear();
    nodeIndex_.clear();
    draw_.clear();
    hits_.clear();
    contentOf_.clear();
    viewportRects_.clear();
    viewportOf_.clear();
    hoveredHandler_ = hovered_.alive() ? handlerUp<Selectable>(hovered_) : nullptr;

    std::vector<std::pair<SceneObject, Canvas*>> canvases;
    std::function<void(SceneObject)> findCanvases = [&](SceneObject o) {
        if (!o.shownSelf()) return;
        if (auto* c = o.getComponent<Canvas>()) {
            canvases.emplace_back(o, c);
            return;  // a canvas inside a canvas is laid out as part of the outer one
        }
        for (SceneObject ch : o.children()) findCanvases(ch);
    };
    for (SceneObject r : engine_.roots()) findCanvases(r);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const auto& a, const auto& b) { return a.second->sortOrder < b.second->sortOrder; });
    for (auto& [o, c] : canvases) layoutCanvas(o, *c);

    // Transitions cover everything.
    for (ScreenTransition* t : activeTransitions()) {
        DrawItem d;
        d.kind = DrawKind::Transition;
        d.object = t->object();
        d.rect = t->coveredRect(screen_);
        d.color = t->color;
        if (t->kind == TransitionKind::Fade) d.color.a *= t->cover();
        draw_.push_back(d);
        if (t->blocksInput) hits_.push_back({t->object(), {0, 0, screen_.x, screen_.y}, false, {}});
    }
}

void UiSystem::layoutCanvas(SceneObject root, Canvas& canvas) {
    UiRect full{0, 0, screen_.x, screen_.y};
    visit(root, full, &full, false, {}, canvas.scaleFor(screen_));
}

std::optional<glm::vec2> UiSystem::preferredSize(const Parts& parts, SceneObject o, const UiRect& rect,
                                                 float scale) const {
    if (auto* g = parts.grid; g && g->fitContent) {
        auto kids = laidOutChildren(o);
        GridShape s = gridShape(*g, rect, scale, static_cast<int>(kids.size()));
        float h = (g->padding.z + g->padding.w) * scale;
        if (s.rows > 0) h += s.rows * s.ch + (s.rows - 1) * s.sy;
        return glm::vec2(rect.w, h);
    }
    if (auto* l = parts.list; l && l->fitContent) {
        auto kids = laidOutChildren(o);
        bool vert = l->direction == ListDirection::Vertical;
        float total = vert ? (l->padding.z + l->padding.w) * scale : (l->padding.x + l->padding.y) * scale;
        for (auto& [ch, rt] : kids) total += std::max(0.0f, (vert ? rt->sizeDelta.y : rt->sizeDelta.x) * scale);
        if (!kids.empty()) total += (kids.size() - 1) * l->spacing * scale;
        return vert ? glm::vec2(rect.w, total) : glm::vec2(total, rect.h);
    }
    return std::nullopt;
}

void UiSystem::placeChildren(const Parts& parts, SceneObject o, const UiRect& rect, float scale,
                             std::vector<std::pair<SceneObject, UiRect>>& out) {
    if (auto* g = parts.grid) {
        auto kids = laidOutChildren(o);
        int n = static_cast<int>(kids.size());
        if (n == 0) return;
        GridShape s = gridShape(*g, rect, scale, n);
        float padL = g->padding.x * scale, padR = g->padding.y * scale;
        float padT = g->padding.z * scale, padB = g->padding.w * scale;
        float blockW = s.usedCols * s.cw + (s.usedCols - 1) * s.sx;
        float blockH = s.rows * s.ch + (s.rows - 1) * s.sy;
        glm::vec2 f = alignmentFactors(g->childAlignment);
        float x0 = rect.x + padL + (rect.w - padL - padR - blockW) * f.x;
        float top = rect.top() - padT - (rect.h - padT - padB - blockH) * (1.0f - f.y);
        for (int i = 0; i < n; ++i) {
            int col = i % s.cols, row = i / s.cols;
            out.emplace_back(kids[i].first,
                             UiRect{x0 + col * (s.cw + s.sx), top - row * (s.ch + s.sy) - s.ch, s.cw, s.ch});
        }
        return;
    }
    if (auto* l = parts.list) {
        auto kids = laidOutChildren(o);
        if (kids.empty()) return;
        bool vert = l->direction == ListDirection::Vertical;
        float padL = l->padding.x * scale, padR = l->padding.y * scale;
        float padT = l->padding.z * scale, padB = l->padding.w * scale;
        float gap = l->spacing * scale;
        float availW = rect.w - padL - padR, availH = rect.h - padT - padB;
        float total = (kids.size() - 1) * gap;
        for (auto& [ch, rt] : kids) total += std::max(0.0f, (vert ? rt->sizeDelta.y : rt->sizeDelta.x) * scale);
        glm::vec2 f = alignmentFactors(l->childAlignment);
        if (vert) {
            float y = rect.top() - padT - (availH - total) * (1.0f - f.y);
            for (auto& [ch, rt] : kids) {
                float h = std::max(0.0f, rt->sizeDelta.y * scale);
                float w = l->stretchChildren ? availW : std::max(0.0f, rt->sizeDelta.x * scale);
                out.emplace_back(ch, UiRect{rect.x + padL + (availW - w) * f.x, y - h, w, h});
                y -= h + gap;
            }
        } else {
            float x = rect.x + padL + (availW - total) * f.x;
            for (auto& [ch, rt] : kids) {
                float w = std::max(0.0f, rt->sizeDelta.x * scale);
                float h = l->stretchChildren ? availH : std::max(0.0f, rt->sizeDelta.y * scale);
                out.emplace_back(ch, UiRect{x, rect.y + padB + (availH - h) * f.y, w, h});
                x += w + gap;
            }
        }
    }
}

void UiSystem::visit(SceneObject o, const UiRect& parentRect, const UiRect* placed, bool clipped, UiRect clip,
                     float scale) {
    Parts parts(o);
    RectTransform* rt = parts.rect;
    UiRect rect = placed ? *placed : (rt ? rt->resolve(parentRect, scale) : parentRect);

    if (parts.slider) parts.slider->updateVisuals();
    if (parts.field) parts.field->updateVisuals();  // the placeholder shows from the start

    if (auto pref = preferredSize(parts, o, rect, scale)) {
        glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
        glm::vec2 at = rect.min() + rect.size() * pivot;
        rect = {at.x - pref->x * pivot.x, at.y - pref->y * pivot.y, pref->x, pref->y};
    }

    // Scroll content sits where the scroll position puts it inside its viewport.
    if (auto it = contentOf_.find(o.id().index); it != contentOf_.end() && it->second->alive() &&
                                                 it->second->content == o) {
        ScrollView& sv = *it->second;
        UiRect view = parentRect;
        if (auto v = viewportRects_.find(sv.object().id().index); v != viewportRects_.end()) view = v->second;
        sv.contentSizePx = rect.size();
        sv.viewportSizePx = view.size();
        if (sv.vertical) {
            float spare = std::max(0.0f, rect.h - view.h);
            rect.y = view.top() + spare * (1.0f - sv.verticalNormalizedPosition) - rect.h;
        }
        if (sv.horizontal) {
            float spare = std::max(0.0f, rect.w - view.w);
            rect.x = view.x - spare * sv.horizontalNormalizedPosition;
        }
    }

    Node n{o, rect, clipped, clip, scale};
    nodeIndex_[o.id().index] = nodes_.size();
    nodes_.push_back(n);
    emitGraphics(o, parts, n);

    bool clipsChildren = false;
    if (ScrollView* sv = parts.scroll; sv && sv->enabled()) {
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
        viewportRects_[it->second->object().id().index] = rect;
        clipsChildren = true;
    }
    UiRect childClip = clip;
    if (clipsChildren) childClip = clipped ? clip.intersect(rect) : rect;
    bool childClipped = clipped || clipsChildren;

    std::vector<std::pair<SceneObject, UiRect>> placements;
    placeChildren(parts, o, rect, scale, placements);
    std::size_t next = 0;  // placements are in child order
    for (SceneObject ch : o.children()) {
        if (!ch.shownSelf()) continue;
        const UiRect* p = nullptr;
        if (next < placements.size() && placements[next].first == ch) p = &placements[next++].second;
        visit(ch, rect, p, childClipped, childClip, scale);
    }
}

Color UiSystem::tintFor(Selectable* s) const {
    if (!s || !s->enabled()) return {1, 1, 1, 1};
    if (!s->interactable) return s->disabledColor;
    if (s->isPressed()) return s->pressedColor;
    if (hoveredHandler_ == s) return s->highlightedColor;
    return s->normalColor;
}

void UiSystem::emitGraphics(SceneObject o, const Parts& parts, const Node& n) {
    Color tint = tintFor(parts.selectable);
    ShineEffect* shine = parts.shine;
    float sweep = shine ? shine->sweepPosition() : -1.0f;
    bool anyGraphic = false;
    auto base = [&](DrawKind kind, const Graphic& g) {
        DrawItem d;
        d.kind = kind;
        d.object = o;
        d.rect = n.rect;
        d.clipped = n.clipped;
        d.clip = n.clip;
        d.color = g.color * tint;
        d.scale = n.scale;
        if (sweep >= 0.0f) {
            d.shine = sweep;
            d.shineColor = shine->color;
            d.shineWidth = shine->width;
            d.shineAngle = shine->angle;
            sweep = -1.0f;  // one band per widget, on its first graphic
        }
        if (g.raycastTarget) hits_.push_back({o, n.rect, n.clipped, n.clip});
        anyGraphic = true;
        return d;
    };
    for (Graphic* c : parts.graphics) {
        if (auto* img = dynamic_cast<Image*>(c)) {
            if (!img->enabled()) continue;
            DrawItem d = base(DrawKind::Image, *img);
            d.sprite = img->sprite;
            d.imageType = img->type;
            d.fillMethod = img->fillMethod;
            d.fillOrigin = img->fillOrigin;
            d.fillAmount = std::clamp(std::isfinite(img->fillAmount) ? img->fillAmount : 1.0f, 0.0f, 1.0f);
            d.preserveAspect = img->preserveAspect;
            draw_.push_back(std::move(d));
        } else if (auto* lb = dynamic_cast<Label*>(c)) {
            if (!lb->enabled()) continue;
            DrawItem d = base(DrawKind::Text, *lb);
            d.text = lb->text;
            d.font = lb->font;
            d.fontSizePx = lb->fontSize * n.scale;
            d.alignment = lb->alignment;
            d.wrap = lb->wrap;
            draw_.push_back(std::move(d));
        }
    }
    // A field without a label of its own still shows its text (or its placeholder, dimmed).
    if (InputField* f = parts.field; f && f->enabled() && !f->textComponent.alive()) {
        DrawItem d;
        d.kind = DrawKind::Text;
        d.object = o;
        d.rect = n.rect;
        d.clipped = n.clipped;
        d.clip = n.clip;
        d.scale = n.scale;
        d.text = f->text.empty() ? f->placeholder : f->text;
        d.color = f->text.empty() ? Color{0.5f, 0.5f, 0.5f, 0.8f} : Color{0.1f, 0.1f, 0.1f, 1.0f};
        d.fontSizePx = 32.0f * n.scale;
        d.alignment = TextAlign::MiddleLeft;
        draw_.push_back(std::move(d));
    }
    // A control with no graphic at all still takes the pointer over its rectangle.
    if (!anyGraphic) {
        bool control = false;
        if (parts.selectable && parts.selectable->enabled()) control = true;
        if (parts.scroll && parts.scroll->enabled()) control = true;
        if (control) hits_.push_back({o, n.rect, n.clipped, n.clip});
    }
}

SceneObject UiSystem::hitInternal(glm::vec2 p) const {
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.contains(p)) continue;
        if (it->clipped && !it->clip.contains(p)) continue;
        if (it->object.alive()) return it->object;
    }
    return {};
}

SceneObject UiSystem::hitTest(glm::vec2 p) {
    rebuild();
    return hitInternal(p);
}

std::vector<ScreenTransition*> UiSystem::activeTransitions() {
    std::vector<ScreenTransition*> out;
    std::erase_if(transitions_, [](const Ref<ScreenTransition>& r) { return !r.alive() || !r->playing(); });
    for (auto& r : transitions_) out.push_back(r.get());
    return out;
}

void UiSystem::addTransition(ScreenTransition* t) {
    Ref<ScreenTransition> ref(t);
    std::erase(transitions_, ref);
    transitions_.push_back(ref);
}

// --- scripted presses --------------------------------------------------------------------------

PressResult UiSystem::reach(SceneObject widget, std::string_view path, bool wantField) {
    PressResult r;
    r.path = std::string(path);
    auto fail = [&](PressOutcome o, std::string why) {
        r.outcome = o;
        r.message = str("press ", r.path, ": ", why);
        return r;
    };
    if (!widget.alive()) return fail(PressOutcome::NotFound, "no such object");
    Selectable* sel = nullptr;
    if (wantField) {
        sel = widget.getComponent<InputField>();
    } else {
        for (Selectable* s : widget.getComponents<Selectable>())
            if (dynamic_cast<Button*>(s) || dynamic_cast<Toggle*>(s)) {
                sel = s;
                break;
            }
    }
    if (!sel) return fail(PressOutcome::NotAWidget, wantField ? "not an input field" : "not a button or toggle");
    if (!widget.shownInHierarchy()) return fail(PressOutcome::Hidden, "hidden");
    if (!sel->enabled()) return fail(PressOutcome::Hidden, "its widget is disabled");
    rebuild();
    auto it = nodeIndex_.find(widget.id().index);
    if (it == nodeIndex_.end()) return fail(PressOutcome::NotOnCanvas, "not on a shown canvas");
    const Node& n = nodes_[it->second];
    glm::vec2 c = n.rect.center();
    if (!UiRect{0, 0, screen_.x, screen_.y}.contains(c) || (n.clipped && !n.clip.contains(c)))
        return fail(PressOutcome::OutOfView, str("its centre (", c.x, ", ", c.y, ") is out of view"));
    SceneObject hit = hitInternal(c);
    Selectable* under = hit.alive() ? handlerUp<Selectable>(hit) : nullptr;
    if (under != sel) {
        if (!hit.alive()) return fail(PressOutcome::NoHitArea, "nothing of it catches the pointer at its centre");
        r.blocker = hit;
        return fail(PressOutcome::Covered, str("covered by ", hit.path()));
    }
    if (!sel->interactable) return fail(PressOutcome::NotInteractable, "not interactable");
    r.outcome = PressOutcome::Pressed;
    r.message = str("press ", r.path, ": pressed");
    return r;
}

PressResult UiSystem::press(std::string_view path) {
    SceneObject widget = engine_.find(path);
    if (!widget.alive()) {
        PressResult r = reach(widget, path, false);
        log::info(r.message);
        return r;
    }
    return press(widget);
}

// A finger down and up at the widget's centre; reach() has just laid it out.
void UiSystem::tapCentre(SceneObject widget) {
    glm::vec2 c = nodes_[nodeIndex_.at(widget.id().index)].rect.center();
    downAt(c);
    pointerUp(c);
}

PressResult UiSystem::press(SceneObject widget) {
    std::string path = widget.alive() ? widget.path() : std::string("(none)");
    PressResult r = reach(widget, path, false);
    if (!r) {
        log::info(r.message);
        return r;
    }
    tapCentre(widget);
    return r;
}

PressResult UiSystem::typeText(std::string_view path, const std::string& text) {
    SceneObject widget = engine_.find(path);
    PressResult r = reach(widget, path, true);
    if (!r) {
        log::info(r.message);
        return r;
    }
    tapCentre(widget);
    // Focusing selects the whole text, so typing replaces it.
    Ref<InputField> field(widget.alive() ? widget.getComponent<InputField>() : nullptr);
    if (field && field->focused()) {
        field->setText(text);
        if (field) field->endEdit();  // its change handler may have removed it
        if (focused_ == field) focused_ = nullptr;
    }
    return r;
}

// --- pointer -----------------------------------------------------------------------------------

void UiSystem::updateOver(glm::vec2 p) {
    hovered_ = hitInternal(p);
    engine_.input().setPointerOverWidget(hovered_.alive());
}

void UiSystem::sliderTo(Slider& s, glm::vec2 p) {
    auto it = nodeIndex_.find(s.object().id().index);
    if (it == nodeIndex_.end()) return;
    const UiRect& r = nodes_[it->second].rect;
    float t = s.vertical() ? (r.h > 0 ? (p.y - r.y) / r.h : 0.0f) : (r.w > 0 ? (p.x - r.x) / r.w : 0.0f);
    if (s.reversed()) t = 1.0f - t;
    s.setNormalizedValue(t);
}

void UiSystem::pointerDown(glm::vec2 p) {
    rebuild();
    downAt(p);
}

void UiSystem::downAt(glm::vec2 p) {
    updateOver(p);
    down_ = true;
    downAt_ = lastAt_ = p;
    scrolling_ = false;
    SceneObject hit = hovered_;
    Selectable* sel = hit.alive() ? handlerUp<Selectable>(hit) : nullptr;
    pressTarget_ = sel;
    // A press anywhere else ends the edit of a focused field.
    if (InputField* f = focused_.get(); f && f != sel) {
        focused_ = nullptr;
        f->endEdit();
    }
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    if (sel && sel->isInteractable()) {
        sel->pointerDown();  // its handler may hide or remove things
        if (!hit.alive()) return;
    }
    for (SceneObject o = hit; o.alive(); o = o.parent()) {
        if (auto* s = o.getComponent<Slider>(); s && s->enabled()) {
            dragSlider_ = s;
            break;
        }
        if (auto* sv = o.getComponent<ScrollView>(); sv && sv->enabled()) {
            dragScroll_ = sv;
            break;
        }
    }
    if (Slider* s = dragSlider_.get(); s && s->isInteractable()) sliderTo(*s, p);
}

void UiSystem::pointerMove(glm::vec2 p) {
    rebuild();
    updateOver(p);
    glm::vec2 delta = p - lastAt_;
    lastAt_ = p;
    if (!down_) return;
    if (Slider* s = dragSlider_.get(); s && s->isInteractable()) {
        sliderTo(*s, p);
        return;
    }
    if (ScrollView* sv = dragScroll_.get(); sv && sv->activeAndEnabled()) {
        if (!scrolling_ && glm::length(p - downAt_) >= kDragThreshold) {
            scrolling_ = true;
            if (Selectable* held = pressTarget_.get()) held->pointerUp();
            pressTarget_ = nullptr;  // a drag is not a tap
            delta = p - downAt_;
        }
        if (scrolling_) sv->scrollByPixels(delta);
    }
}

void UiSystem::pointerUp(glm::vec2 p) {
    rebuild();
    updateOver(p);
    if (!down_) return;
    down_ = false;
    Selectable* target = pressTarget_.get();
    pressTarget_ = nullptr;
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    bool wasScroll = scrolling_;
    scrolling_ = false;
    if (!target || wasScroll) return;
    Ref<Selectable> held(target);
    target->pointerUp();  // its handler may remove the widget
    target = held.get();
    if (!target) return;
    Selectable* under = hovered_.alive() ? handlerUp<Selectable>(hovered_) : nullptr;
    if (under != target || !target->isInteractable()) return;
    target->click();  // the handler may destroy the widget it belongs to
    if (auto* f = dynamic_cast<InputField*>(held.get()); f && f->focused()) focused_ = f;
}

void UiSystem::scroll(glm::vec2 p, float steps) {
    if (!std::isfinite(steps)) return;
    SceneObject hit = hitTest(p);
    ScrollView* sv = hit.alive() ? handlerUp<ScrollView>(hit) : nullptr;
    if (!sv || !sv->activeAndEnabled()) return;
    float scale = 1.0f;
    if (auto it = nodeIndex_.find(sv->object().id().index); it != nodeIndex_.end()) scale = nodes_[it->second].scale;
    sv->scrollByPixels({-steps * sv->scrollSensitivity * scale, -steps * sv->scrollSensitivity * scale});
}

void UiSystem::textInput(const std::string& typed) {
    if (InputField* f = focused_.get(); f && f->isInteractable()) f->appendText(typed);
}

void UiSystem::backspace() {
    if (InputField* f = focused_.get(); f && f->isInteractable()) f->backspace();
}

void UiSystem::submit() {
    InputField* f = focused_.get();
    if (!f) return;
    if (f->multiLine) {
        f->appendText("\n");
        return;
    }
    focused_ = nullptr;
    f->endEdit();
}

void UiSystem::reset() {
    if (Selectable* held = pressTarget_.get()) held->pointerUp();
    down_ = false;
    scrolling_ = false;
    pressTarget_ = nullptr;
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    focused_ = nullptr;
    hovered_ = {};
}

UiSystem& installUi(Engine& engine) {
    auto ui = std::make_shared<UiSystem>(engine);
    UiSystem& ref = engine.services().set(ui);
    std::weak_ptr<UiSystem> weak = ui;
    engine.addSceneChangeHook([weak] {
        if (auto u = weak.lock()) u->reset();
    });
    return ref;
}

}  // namespace cl
