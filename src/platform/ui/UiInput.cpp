// Hit tests on the layout, scripted presses and typing, and the front end's pointer.
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UiSystem.h"

namespace cl {

namespace {

constexpr float kDragThreshold = 10.0f;  // pixels a press may wander before it becomes a scroll

// The first enabled T on o or its parents, by searching: for objects off the widget tree.
template <class T>
T* handlerUp(SceneObject o) {
    for (; o.alive(); o = o.parent())
        for (T* c : o.getComponents<T>())
            if (c->enabled()) return c;
    return nullptr;
}

}  // namespace

// The first enabled selectable on the hit object or its parents: where a pointer event on it goes.
Selectable* UiSystem::selectableFor(SceneObject hit) const {
    int t = treeIndexOf(hit);
    // The cached parts are used only while the tree matches the engine's structure version;
    // otherwise the live components are searched.
    if (t < 0 || treeVersion_ != engine_.structureVersion()) return handlerUp<Selectable>(hit);
    // Trails one step behind t, so after the loop it is the topmost tree node, whose object's
    // parent is where the search goes on.
    int canvas = t;
    for (; t >= 0; canvas = t, t = tree_[static_cast<std::size_t>(t)].parent)
        for (Selectable* s : tree_[static_cast<std::size_t>(t)].parts.selectables)
            if (s->enabled()) return s;
    // Above the canvas, outside the tree.
    return handlerUp<Selectable>(tree_[static_cast<std::size_t>(canvas)].object.parent());
}

SceneObject UiSystem::hitInternal(glm::vec2 p) const {
    // Runs backwards because hits_ is filled from bottom to top. A clipped entry needs the point
    // inside both its rectangle and its clip, and an entry whose object has died lets the one
    // beneath it answer.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
        if (!it->rect.contains(p)) continue;
        if (it->clipped && !it->clip.contains(p)) continue;
        if (it->object.alive()) return it->object;
    }
    return {};
}

SceneObject UiSystem::hitTest(glm::vec2 p) {
    // hitInternal() reads hits_ as it stands, so the layout has to be brought up to date first.
    ensureLayout();
    return hitInternal(p);
}

// --- scripted presses --------------------------------------------------------------------------

PressResult UiSystem::reach(SceneObject widget, std::string_view path, bool wantField) {
    // The order of the checks decides which outcome is reported when several apply, and the layout
    // is brought up to date only after the object itself has passed. Success means only that a tap
    // at the centre would arrive; the callers do the tapping.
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
        // Takes the first button or toggle, passing over other selectables on the same object.
        for (Selectable* s : widget.getComponents<Selectable>())
            if (dynamic_cast<Button*>(s) || dynamic_cast<Toggle*>(s)) {
                sel = s;
                break;
            }
    }
    if (!sel) return fail(PressOutcome::NotAWidget, wantField ? "not an input field" : "not a button or toggle");
    if (!widget.shownInHierarchy()) return fail(PressOutcome::Hidden, "hidden");
    if (!sel->enabled()) return fail(PressOutcome::Hidden, "its widget is disabled");
    ensureLayout();
    const Node* n = nodeOf(widget);
    if (!n) return fail(PressOutcome::NotOnCanvas, "not on a shown canvas");
    // Only the centre counts, as tapCentre() puts the finger there: a widget with a visible corner
    // but a clipped centre is out of view.
    glm::vec2 c = n->rect.center();
    if (!UiRect{0, 0, screen_.x, screen_.y}.contains(c) || (n->clipped && !n->clip.contains(c)))
        return fail(PressOutcome::OutOfView, str("its centre (", c.x, ", ", c.y, ") is out of view"));
    SceneObject hit = hitInternal(c);
    // The topmost hit may be a label inside the button, so it is led up to its selectable before
    // the comparison; only a different selectable, or none, means covered.
    Selectable* under = hit.alive() ? selectableFor(hit) : nullptr;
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
        // Handled here, not by the overload below, so that the message names the path that was
        // asked for instead of "(none)".
        PressResult r = reach(widget, path, false);
        log::info(r.message);
        return r;
    }
    return press(widget);
}

// A finger down and up at the widget's centre; reach() has just laid it out.
void UiSystem::tapCentre(SceneObject widget) {
    // Copied before the press, so the finger comes up at the same point even if a handler moves
    // the widget.
    glm::vec2 c = nodeOf(widget)->rect.center();
    // pointerUp() makes a note as well, but the depth count is above zero by then, so a single Tap
    // is reported.
    Noting noting(*this, {.op = UiOp::Tap, .point = c});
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
    // Opened before reach(), so an attempt that fails is reported too, while the tap inside stays
    // silent.
    Noting noting(*this, {.op = UiOp::TypeText, .path = path, .text = text});
    SceneObject widget = engine_.find(path);
    PressResult r = reach(widget, path, true);
    if (!r) {
        log::info(r.message);
        return r;
    }
    tapCentre(widget);
    // Focusing selects the whole text, so typing replaces it.
    Ref<InputField> field(widget.alive() ? widget.getComponent<InputField>() : nullptr);
    // The tap runs handlers, so the field is looked up after it, and its text changes only if it
    // really holds the focus.
    if (field && field->focused()) {
        field->setText(text);
        if (field) field->endEdit();  // its change handler may have removed it
        // Cleared only if it is still this field, since a handler may have given the focus to
        // another.
        if (focused_ == field) focused_ = nullptr;
    }
    changed();
    return r;
}

// --- pointer -----------------------------------------------------------------------------------

void UiSystem::updateOver(glm::vec2 p) {
    // Does no layout itself: callers must have a current one.
    SceneObject now = hitInternal(p);
    if (!(now == hovered_)) drawValid_ = false;  // the highlight moves
    hovered_ = now;
    engine_.input().setPointerOverWidget(hovered_.alive());
}

void UiSystem::sliderTo(Slider& s, glm::vec2 p) {
    const Node* n = nodeOf(s.object());
    if (!n) return;
    const UiRect& r = n->rect;
    // The share of the track up to the pointer: with x 100 and width 200, a pointer at 150 gives
    // 0.25, or 0.75 when reversed. An empty track gives 0 instead of a division by zero. Past the
    // ends t leaves 0..1 and is passed on like that.
    float t = s.vertical() ? (r.h > 0 ? (p.y - r.y) / r.h : 0.0f) : (r.w > 0 ? (p.x - r.x) / r.w : 0.0f);
    if (s.reversed()) t = 1.0f - t;
    s.setNormalizedValue(t);
    changed();
}

UiSystem::Noting::Noting(UiSystem& u, const UiEvent& e, bool evenInFrame) : ui(u) {
    // Only the outermost note reaches inputTap_, so a call made up of other calls is reported
    // once. While the engine is in a frame, a note passes only with evenInFrame.
    if (ui.notingDepth_++ == 0 && ui.inputTap_ && (evenInFrame || !ui.engine_.inFrame())) ui.inputTap_(e);
}

void UiSystem::tap(glm::vec2 p) {
    ensureLayout();
    Noting noting(*this, {.op = UiOp::Tap, .point = p});
    downAt(p);
    pointerUp(p);
}

void UiSystem::pointerDown(glm::vec2 p) {
    Noting noting(*this, {.op = UiOp::Down, .point = p});
    ensureLayout();
    downAt(p);
}

void UiSystem::downAt(glm::vec2 p) {
    // Callers have already run ensureLayout(). The press state is set before any handler below
    // runs, so a handler that calls back in sees the new press.
    updateOver(p);
    down_ = true;
    downAt_ = lastAt_ = p;
    scrolling_ = false;
    drawValid_ = false;
    SceneObject hit = hovered_;
    Selectable* sel = hit.alive() ? selectableFor(hit) : nullptr;
    pressTarget_ = sel;
    // A press anywhere else ends the edit of a focused field.
    if (InputField* f = focused_.get(); f && f != sel) {
        // Let go before endEdit(), so a focus set during that call is not wiped out afterwards.
        focused_ = nullptr;
        f->endEdit();
        changed();
    }
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    if (sel && sel->isInteractable()) {
        sel->pointerDown();  // its handler may hide or remove things
        changed();
        // Without the hit object there is no parent chain left to search for something to drag.
        if (!hit.alive()) return;
    }
    // The nearest slider or scroll view wins, so a slider inside a scrolling list moves itself and
    // not the list.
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
    if (Slider* s = dragSlider_.get(); s && s->isInteractable()) {
        // pointerDown() may have changed the layout, and sliderTo() reads the slider's rectangle
        // from it.
        ensureLayout();
        sliderTo(*s, p);
    }
}

void UiSystem::pointerMove(glm::vec2 p) {
    Noting noting(*this, {.op = UiOp::Move, .point = p});
    ensureLayout();
    updateOver(p);
    glm::vec2 delta = p - lastAt_;
    lastAt_ = p;
    if (!down_) return;
    // A slider keeps following the pointer even when it has left the track.
    if (Slider* s = dragSlider_.get(); s && s->isInteractable()) {
        sliderTo(*s, p);
        return;
    }
    if (ScrollView* sv = dragScroll_.get(); sv && sv->activeAndEnabled()) {
        // Measured from the press point, so small moves add up. The first scroll then makes up the
        // whole distance: two moves of 6 pixels each scroll nothing and then 12.
        if (!scrolling_ && glm::length(p - downAt_) >= kDragThreshold) {
            scrolling_ = true;
            // Releases the pressed look without a click; with pressTarget_ empty, the later
            // pointerUp() has nothing to click.
            if (Selectable* held = pressTarget_.get()) held->pointerUp();
            pressTarget_ = nullptr;  // a drag is not a tap
            delta = p - downAt_;
        }
        if (scrolling_) {
            sv->scrollByPixels(delta);
            changed();
        }
    }
}

void UiSystem::pointerUp(glm::vec2 p) {
    Noting noting(*this, {.op = UiOp::Up, .point = p});
    ensureLayout();
    updateOver(p);
    if (!down_) return;
    down_ = false;
    drawValid_ = false;
    // All press state is taken out and cleared before handlers run, so one that calls back in
    // finds no press under way.
    Selectable* target = pressTarget_.get();
    pressTarget_ = nullptr;
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    bool wasScroll = scrolling_;
    scrolling_ = false;
    if (!target || wasScroll) return;
    Ref<Selectable> held(target);
    target->pointerUp();  // its handler may remove the widget
    changed();
    target = held.get();
    if (!target) return;
    // Release is reported wherever the finger comes up, but a click needs it to be still over the
    // same widget and the widget to be still interactable after its release handler.
    Selectable* under = hovered_.alive() ? selectableFor(hovered_) : nullptr;
    if (under != target || !target->isInteractable()) return;
    target->click();  // the handler may destroy the widget it belongs to, or change anything
    changed();
    // Read through held again, because click() may have destroyed the widget.
    if (auto* f = dynamic_cast<InputField*>(held.get()); f && f->focused()) focused_ = f;
}

void UiSystem::scroll(glm::vec2 p, float steps) {
    Noting noting(*this, {.op = UiOp::Scroll, .point = p, .amount = steps});
    if (!std::isfinite(steps)) return;
    SceneObject hit = hitTest(p);
    ScrollView* sv = hit.alive() ? handlerUp<ScrollView>(hit) : nullptr;
    if (!sv || !sv->activeAndEnabled()) return;
    float scale = 1.0f;
    if (const Node* n = nodeOf(sv->object())) scale = n->scale;
    // Sensitivity is per step in reference pixels: one step at sensitivity 20 and scale 1.5 asks
    // for -30 on both axes.
    sv->scrollByPixels({-steps * sv->scrollSensitivity * scale, -steps * sv->scrollSensitivity * scale});
    changed();
}

void UiSystem::textInput(const std::string& typed) {
    Noting noting(*this, {.op = UiOp::Text, .text = typed});
    if (InputField* f = focused_.get(); f && f->isInteractable()) {
        f->appendText(typed);
        changed();
    }
}

void UiSystem::backspace() {
    Noting noting(*this, {.op = UiOp::Backspace});
    if (InputField* f = focused_.get(); f && f->isInteractable()) {
        f->backspace();
        changed();
    }
}

void UiSystem::submit() {
    Noting noting(*this, {.op = UiOp::Submit});
    InputField* f = focused_.get();
    if (!f) return;
    changed();
    // A multi-line field takes a line break and keeps the focus; any other ends its edit here.
    if (f->multiLine) {
        f->appendText("\n");
        return;
    }
    focused_ = nullptr;
    f->endEdit();
}

}  // namespace cl
