/*
 * Decides when the widget tree, the layout and the draw list are out of date, and remakes each
 * only then. Layout queries go through ensureLayout, which first rebuilds the tree if the engine's
 * structure version has moved, then lays out again unless the stored stamp still matches inside a
 * frame. The draw list is built from that layout on demand. Clearing the stamp through changed()
 * is how the rest of the service forces a new layout. installUi connects all this to the engine's
 * hooks, and reset drops held, dragged and focused widgets.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Layout.h"

namespace cl {

// The views point at string literals, so they stay valid after the call. The "?" is reached only
// by a value that matches no enumerator.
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

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

void UiSystem::setScreenSize(glm::vec2 pixels) {
    // The window's size is taken as it draws (inside a frame): a change is told even then.
    std::optional<Noting> noting;
    if (pixels != screen_) noting.emplace(*this, UiEvent{.op = UiOp::ScreenSize, .point = pixels}, true);
    // Written as a negated >= so that NaN, which fails every comparison, is refused too. A 0x720
    // window is refused and the last good size stays in use.
    if (!(pixels.x >= 1.0f) || !(pixels.y >= 1.0f) || !std::isfinite(pixels.x) || !std::isfinite(pixels.y)) {
        log::warn(str("ui: screen size ", pixels.x, "x", pixels.y, " refused"));
        return;
    }
    // Compared before the assignment, since afterwards the two would always be equal and the old
    // layout would be kept.
    if (pixels != screen_) changed();
    screen_ = pixels;
}

void UiSystem::setUiScale(float scale) {
    if (!std::isfinite(scale)) {
        log::warn("ui: a scale that is not a number refused");
        return;
    }
    // NaN has to be gone by now, because clamp would hand it back unchanged. A scale of 2.0
    // becomes 1.5, and asking for 2.0 again then changes nothing and costs no layout.
    scale = std::clamp(scale, kMinUiScale, kMaxUiScale);
    if (scale != uiScale_) changed();
    uiScale_ = scale;
}

// --- what is cached ----------------------------------------------------------------------------

void UiSystem::watch(Component& c, bool added) {
    auto* canvas = dynamic_cast<Canvas*>(&c);
    if (!canvas) return;
    Ref<Canvas> ref(canvas);
    // Erasing first serves removal and also keeps a canvas that is announced twice from being
    // listed twice.
    std::erase(canvases_, ref);
    if (added) canvases_.push_back(ref);
}

void UiSystem::refreshLayout() {
    changed();
    ensureLayout();
}

void UiSystem::ensureTree() {
    if (treeVersion_ == engine_.structureVersion()) return;
    buildTree();
    treeVersion_ = engine_.structureVersion();
    // Layout results are stored by tree index, so after a rebuild the old ones would belong to
    // other objects.
    layoutAt_ = {};
}

void UiSystem::ensureLayout() {
    ensureTree();
    Stamp now{engine_.changeVersion(), engine_.time().frameCount};
    // Between frames (a script's press, a test, the window's pointer events) anything may have
    // been written since the last look: lay out afresh. Inside a frame once is enough, until
    // something is made, shown, hidden, enabled or destroyed.
    if (layoutAt_ == now && engine_.inFrame()) return;
    layout();
    drawValid_ = false;
    // Sliders and fields set their own visuals during the layout; when that showed or hid
    // something, the next query lays out once more and sees it.
    layoutAt_ = engine_.changeVersion() == now.changes ? now : Stamp{};
}

// Appends o and everything below it, parent first, and returns its index. A canvas with children A
// and C, where A holds B, gets 0 for the canvas, then A 1, B 2 and C 3.
int UiSystem::addToTree(SceneObject o, int parent) {
    int t = static_cast<int>(tree_.size());
    tree_.push_back({o, parent, {}, {}});
    treeIndex_[o.id().index] = t;
    Parts& parts = tree_[static_cast<std::size_t>(t)].parts;
    for (Component* c : o.components()) {
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            // A graphic of none of these three kinds is left out of both lists, which must stay
            // the same length because kinds[i] describes graphics[i].
            std::optional<DrawKind> kind;
            if (dynamic_cast<Image*>(g)) kind = DrawKind::Image;
            else if (dynamic_cast<Label*>(g)) kind = DrawKind::Text;
            else if (dynamic_cast<VectorGraphic*>(g)) kind = DrawKind::Shapes;
            if (kind) {
                parts.graphics.push_back(g);
                parts.kinds.push_back(*kind);
            }
        } else if (auto* r = dynamic_cast<RectTransform*>(c)) {
            // Where an object has several of one kind, the first in component order is kept, here
            // and in the branches below.
            parts.rect = parts.rect ? parts.rect : r;
        } else if (auto* s = dynamic_cast<Selectable*>(c)) {
            parts.selectables.push_back(s);
            if (!parts.selectable) parts.selectable = s;
            if (auto* sl = dynamic_cast<Slider*>(s); sl && !parts.slider) parts.slider = sl;
            if (auto* f = dynamic_cast<InputField*>(s); f && !parts.field) parts.field = f;
        } else if (auto* gl = dynamic_cast<GridLayout*>(c)) {
            parts.grid = parts.grid ? parts.grid : gl;
        } else if (auto* ll = dynamic_cast<ListLayout*>(c)) {
            parts.list = parts.list ? parts.list : ll;
        } else if (auto* sv = dynamic_cast<ScrollView*>(c)) {
            parts.scroll = parts.scroll ? parts.scroll : sv;
        } else if (auto* sh = dynamic_cast<ShineEffect*>(c)) {
            parts.shine = parts.shine ? parts.shine : sh;
        } else if (auto* lr = dynamic_cast<LayoutRoom*>(c)) {
            parts.room = parts.room ? parts.room : lr;
        }
    }
    // The recursion grows tree_, which can move its elements, so `parts` must not be used from
    // here on and the node is looked up again for each child.
    for (SceneObject ch : o.children()) {
        int c = addToTree(ch, t);
        tree_[static_cast<std::size_t>(t)].children.push_back(c);
    }
    return t;
}

void UiSystem::buildTree() {
    tree_.clear();
    canvasRoots_.clear();
    treeIndex_.clear();
    // Dead references go first, because the loop below dereferences each one without asking.
    std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c.alive(); });
    // The outermost canvases: one inside another is laid out as part of the outer one. Each is
    // keyed by its place in the scene (root order, then child order) so they keep scene order.
    std::vector<std::pair<std::vector<int>, SceneObject>> outer;
    std::vector<SceneObject> roots = engine_.roots();
    for (const Ref<Canvas>& ref : canvases_) {
        SceneObject o = ref->object();
        bool nested = false;
        std::vector<int> key;
        for (SceneObject a = o; a.alive();) {
            SceneObject up = a.parent();
            if (up.alive() && up.getComponent<Canvas>()) nested = true;
            const std::vector<SceneObject> among = up.alive() ? up.children() : roots;
            // Keys are gathered from the canvas upwards and reversed afterwards. The second child
            // of the third root gives {1, 2}, then {2, 1}, which sorts after {2, 0} and before
            // {3}.
            key.push_back(static_cast<int>(std::find(among.begin(), among.end(), a) - among.begin()));
            a = up;
        }
        if (nested) continue;
        std::reverse(key.begin(), key.end());
        outer.emplace_back(std::move(key), o);
    }
    std::sort(outer.begin(), outer.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, o] : outer) canvasRoots_.push_back(addToTree(o, -1));
}

int UiSystem::treeIndexOf(SceneObject o) const {
    if (!o.alive()) return -1;
    auto it = treeIndex_.find(o.id().index);
    // The map is keyed by slot alone, so the stored object is compared as well: an entry left by
    // another object in that slot counts as not found.
    if (it == treeIndex_.end() || !(tree_[static_cast<std::size_t>(it->second)].object == o)) return -1;
    return it->second;
}

// Needs a layout made for the current tree. The pointer leads into nodes_, so it should not be
// kept across another layout.
const UiSystem::Node* UiSystem::nodeOf(SceneObject o) const {
    int t = treeIndexOf(o);
    if (t < 0 || !nodes_[static_cast<std::size_t>(t)].laidOut) return nullptr;
    return &nodes_[static_cast<std::size_t>(t)];
}

const std::vector<DrawItem>& UiSystem::drawList() {
    ensureLayout();
    // Kept apart from the layout stamp so that a change of looks alone, such as a moved pad focus,
    // rebuilds the list without a new layout.
    if (!drawValid_) buildDrawList();
    return draw_;
}

std::optional<UiRect> UiSystem::rectOf(SceneObject object) {
    ensureLayout();
    const Node* n = nodeOf(object);
    if (!n) return std::nullopt;
    return n->rect;
}

std::vector<ScreenTransition*> UiSystem::activeTransitions() {
    std::vector<ScreenTransition*> out;
    std::erase_if(transitions_, [](const Ref<ScreenTransition>& r) { return !r.alive() || !r->playing(); });
    for (auto& r : transitions_) out.push_back(r.get());
    return out;
}

void UiSystem::addTransition(ScreenTransition* t) {
    Ref<ScreenTransition> ref(t);
    // A transition played again while still listed moves to the end, which keeps the list in
    // starting order without duplicates.
    std::erase(transitions_, ref);
    transitions_.push_back(ref);
    changed();
}

void UiSystem::reset() {
    // The held widget is released while pressTarget_ still names it; get() gives null when nothing
    // is held.
    if (Selectable* held = pressTarget_.get()) held->pointerUp();
    down_ = false;
    scrolling_ = false;
    pressTarget_ = nullptr;
    dragSlider_ = nullptr;
    dragScroll_ = nullptr;
    focused_ = nullptr;
    hovered_ = {};
    padFocus_ = {};
    changed();
}

UiSystem& installUi(Engine& engine) {
    auto ui = std::make_shared<UiSystem>(engine);
    UiSystem& ref = engine.services().set(ui);
    // The hooks hold weak references, so they do not keep the service alive and do nothing once it
    // is gone.
    std::weak_ptr<UiSystem> weak = ui;
    engine.addSceneChangeHook([weak] {
        if (auto u = weak.lock()) u->reset();
    });
    // Canvases made before the widget service came.
    std::vector<SceneObject> pending = engine.roots();
    // The order of this walk does not matter, since buildTree sorts the canvases by their place in
    // the scene.
    while (!pending.empty()) {
        SceneObject o = pending.back();
        pending.pop_back();
        for (Component* c : o.components()) ref.watch(*c, true);
        for (SceneObject ch : o.children()) pending.push_back(ch);
    }
    engine.addComponentHook([weak](Component& c, bool added) {
        if (auto u = weak.lock()) u->watch(c, added);
    });
    engine.addInputHook([weak, &engine] {
        if (auto u = weak.lock()) u->padStep(engine.input());
    });
    // A frame's writes into widget fields show at the next layout.
    engine.addEndOfFrameHook([weak] {
        if (auto u = weak.lock()) u->changed();
    });
    return ref;
}

}  // namespace cl
