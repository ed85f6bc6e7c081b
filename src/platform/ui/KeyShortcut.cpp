#include "platform/ui/KeyShortcut.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/controls/Bindings.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"

namespace cl {
namespace {

// Routes each frame's key presses once, however many shortcuts run their update first.
class KeyShortcutRouter {
public:
    void route(Engine& engine) {
        std::uint64_t frame = engine.time().frameCount;
        if (frame == routedFrame_) return;
        routedFrame_ = frame;
        const Input& in = engine.input();
        if (!in.anyKeyDown() && !in.anyPadButtonDown() && !in.padLost()) return;
        UiSystem* ui = engine.services().find<UiSystem>();
        if (!ui) return;
        bool padFocus = ui->padPressTaken() || ui->padFocus().alive();
        std::vector<KeyShortcut*> all;
        for (SceneObject r : engine.roots()) gather(r, all);
        // The draw list orders what is on top: later items are drawn over earlier ones.
        const std::vector<DrawItem>& draw = ui->drawList();
        auto depth = [&](SceneObject o) {
            int d = -1;
            for (int i = 0, n = static_cast<int>(draw.size()); i < n; ++i)
                if (draw[static_cast<std::size_t>(i)].object == o) d = i;
            return d;
        };
        // For each key that went down, the top one of the shortcuts whose buttons can be pressed.
        struct Choice {
            Key key;
            KeyShortcut* shortcut;
            int depth;
        };
        std::vector<Choice> chosen;
        for (KeyShortcut* s : all) {
            if (!s->pressedNow(in, padFocus) || !ui->canPress(s->object())) continue;
            // Shortcuts of one key (or one action) share it: the top one takes it.
            std::optional<Key> k = s->boundKey();
            if (!k || *k == Key::Unknown) k = static_cast<Key>(static_cast<int>(Key::Count) + 1);
            int d = depth(s->object());
            auto same = std::find_if(chosen.begin(), chosen.end(), [&](const Choice& c) { return c.key == *k; });
            if (same == chosen.end())
                chosen.push_back({*k, s, d});
            else if (d > same->depth)
                *same = {*k, s, d};
        }
        std::vector<Ref<KeyShortcut>> refs;
        for (const Choice& c : chosen) refs.emplace_back(c.shortcut);
        for (Ref<KeyShortcut>& s : refs)  // a press may remove other shortcuts
            if (s) s->begin();
    }

private:
    static void gather(SceneObject o, std::vector<KeyShortcut*>& out) {
        if (!o.shownInHierarchy()) return;
        for (KeyShortcut* s : o.getComponents<KeyShortcut>())
            if (s->enabled() && !s->holding()) out.push_back(s);
        for (SceneObject ch : o.children()) gather(ch, out);
    }
    std::uint64_t routedFrame_ = ~std::uint64_t{0};
};

KeyShortcutRouter& router(Engine& engine) {
    if (auto* r = engine.services().find<KeyShortcutRouter>()) return *r;
    return engine.services().set(std::make_shared<KeyShortcutRouter>());
}

}  // namespace

Selectable* KeyShortcut::target() const {
    for (Selectable* s : object().getComponents<Selectable>())
        if (dynamic_cast<Button*>(s) || dynamic_cast<Toggle*>(s)) return s;
    return nullptr;
}

Key KeyShortcut::boundKey() const {
    if (!action.empty()) {
        std::optional<Action> a = parseAction(action);
        return a ? bindings(const_cast<KeyShortcut*>(this)->engine()).key(*a) : Key::Unknown;
    }
    return parseKey(key).value_or(Key::Unknown);
}

// Down this frame (down) or held now: by the action's bindings, or by its key, with the pad's B
// for Escape and its A for Enter (unless the pad's A went to a focused button).
bool KeyShortcut::works(const Input& in, bool down, bool padHasFocus) const {
    if (!action.empty()) {
        std::optional<Action> a = parseAction(action);
        Bindings& b = bindings(const_cast<KeyShortcut*>(this)->engine());
        return a && (down ? b.down(in, *a) : b.held(in, *a));
    }
    std::optional<Key> k = parseKey(key);
    if (!k) return false;
    auto pad = [&](PadButton p) { return down ? in.padButtonDown(p) : in.padButton(p); };
    if (*k == Key::Escape && pad(PadButton::B)) return true;
    if (*k == Key::Enter && !padHasFocus && pad(PadButton::A)) return true;
    return down ? in.keyDown(*k) : in.key(*k);
}

bool KeyShortcut::pressedNow(const Input& in, bool padHasFocus) const {
    return (padLost && in.padLost()) || works(in, true, padHasFocus);
}

bool KeyShortcut::heldNow(const Input& in) const { return !fromPadLost_ && works(in, false, false); }

void KeyShortcut::update() {
    bool known = action.empty() ? parseKey(key).has_value() : parseAction(action).has_value();
    if (!known) {
        if (!warned_)
            log::warn(str("KeyShortcut ", object().path(), ": \"", action.empty() ? key : action, "\" is not ",
                          action.empty() ? "a key" : "an action"));
        warned_ = true;
        return;
    }
    if (holding_ && !heldNow(input())) end();
    router(engine()).route(engine());
}

void KeyShortcut::begin() {
    Selectable* s = target();
    if (!s) return;
    holding_ = true;
    // The pad going away is a tap, not a hold: the press ends at the next frame.
    fromPadLost_ = padLost && input().padLost();
    s->pointerDown();
}

void KeyShortcut::end() {
    holding_ = false;
    fromPadLost_ = false;
    Ref<Selectable> s(target());
    if (!s) return;
    s->pointerUp();  // its handler may hide the button
    UiSystem* ui = engine().services().find<UiSystem>();
    if (s && ui && ui->canPress(s->object())) s->click();
}

void KeyShortcut::onHidden() {
    // The button's own hiding ends its press; only the key's hold is forgotten here.
    holding_ = false;
}

void registerKeyShortcutTypes(TypeRegistry& r) {
    r.add<KeyShortcut>("KeyShortcut")
        .field("key", &KeyShortcut::key)
        .field("action", &KeyShortcut::action)
        .field("padLost", &KeyShortcut::padLost);
}

}  // namespace cl
