// The draw list: what each laid-out widget shows, in draw order, with its button's state tint.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace cl {

namespace {

// Flattens the finished layout into the list of items the renderer draws, back to front.
// buildDrawList walks layoutOrder_, and for each tree index emitGraphics pairs the widget's
// components in tree_ with its rectangle in nodes_, so the layout must be current before it runs.
// Each graphic's colour is multiplied by the tint that tintFor picks from the button state.
// Running transitions are appended last, and drawValid_ records whether the list may be kept.
Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

UiRect DrawItem::filledRect() const {
    if (imageType != ImageType::Filled) return rect;
    // Clamping does not remove a NaN, which is why emitGraphics replaces non-finite amounts before
    // they get here.
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    UiRect r = rect;
    if (fillMethod == FillMethod::Horizontal) {
        r.w = rect.w * a;
        // Origin 1 keeps the right edge fixed: a rect from x 100 to 300 filled to 0.25 becomes 50
        // wide and starts at 250. Other origins keep the left edge.
        if (fillOrigin == 1) r.x = rect.right() - r.w;
    } else if (fillMethod == FillMethod::Vertical) {
        r.h = rect.h * a;
        // With y up, the default origin fills from the bottom; origin 1 hangs the fill from the
        // top edge.
        if (fillOrigin == 1) r.y = rect.top() - r.h;
    }
    return r;
}

void UiSystem::buildDrawList() {
    draw_.clear();
    for (int t : layoutOrder_) emitGraphics(t, nodes_[static_cast<std::size_t>(t)]);
    // Transitions cover everything.
    for (ScreenTransition* tr : activeTransitions()) {
        DrawItem d;
        d.kind = DrawKind::Transition;
        d.object = tr->object();
        d.rect = tr->coveredRect(screen_);
        d.color = tr->color;
        // Only a fade thins its colour: alpha 0.8 at cover 0.5 draws at 0.4. Other kinds show
        // their progress through the rect alone.
        if (tr->kind == TransitionKind::Fade) d.color.a *= tr->cover();
        draw_.push_back(d);
    }
    // Transitions and shines move with time: only a still list is kept.
    drawValid_ = transitions_.empty();
    // Having a shine is enough, even one between sweeps.
    for (int t : layoutOrder_)
        if (tree_[static_cast<std::size_t>(t)].parts.shine) drawValid_ = false;
}

// The order of the tests is the priority: disabled beats pressed, and pressed beats hovered. White
// leaves a graphic's colour unchanged.
Color UiSystem::tintFor(Selectable* s) const {
    if (!s || !s->enabled()) return {1, 1, 1, 1};
    if (!s->interactable) return s->disabledColor;
    if (s->isPressed()) return s->pressedColor;
    if (hovered_.alive() && selectableFor(hovered_) == s) return s->highlightedColor;
    return s->normalColor;
}

void UiSystem::emitGraphics(int t, const Node& n) {
    const TreeNode& tn = tree_[static_cast<std::size_t>(t)];
    SceneObject o = tn.object;
    const Parts& parts = tn.parts;
    Color tint = tintFor(parts.selectable);
    ShineEffect* shine = parts.shine;
    float sweep = shine ? shine->sweepPosition() : -1.0f;
    // Captures sweep by reference, so the first call uses up the shine. Disabled graphics are
    // skipped before calling it and cannot take the band.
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
        return d;
    };
    for (std::size_t i = 0; i < parts.graphics.size(); ++i) {
        Graphic* c = parts.graphics[i];
        if (!c->enabled()) continue;
        if (parts.kinds[i] == DrawKind::Image) {
            // The cast is unchecked: kinds must stay parallel to graphics.
            auto* img = static_cast<Image*>(c);
            DrawItem d = base(DrawKind::Image, *img);
            d.sprite = img->sprite;
            d.imageType = img->type;
            d.fillMethod = img->fillMethod;
            d.fillOrigin = img->fillOrigin;
            // NaN and either infinity count as full, so even minus infinity gives 1, while -0.5
            // gives 0.
            d.fillAmount = std::clamp(std::isfinite(img->fillAmount) ? img->fillAmount : 1.0f, 0.0f, 1.0f);
            d.preserveAspect = img->preserveAspect;
            if (auto* panel = dynamic_cast<Panel*>(img)) d.modal = panel->modal;
            draw_.push_back(std::move(d));
        } else if (parts.kinds[i] == DrawKind::Shapes) {
            auto* vg = static_cast<VectorGraphic*>(c);
            DrawItem d = base(DrawKind::Shapes, *vg);
            d.shapes = vg->shapes();
            d.pressed = vg->held || (parts.selectable && parts.selectable->isPressed());
            draw_.push_back(std::move(d));
        } else {
            auto* lb = static_cast<Label*>(c);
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
        // Built without base, so this text gets neither the button tint nor the shine.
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
}

}  // namespace cl
