#include "platform/ui/KeyShortcut.h"

#include <memory>
#include <vector>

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
        if (!in.anyKeyDown()) return;
        UiSystem* ui = engine.services().find<UiSystem>();
        if (!ui) return;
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
        std::vector<Key> claimed;
        std::vector<std::pair<KeyShortcut*, int>> chosen;  // shortcut, its depth
        for (KeyShortcut* s : all) {
            std::optional<Key> k = parseKey(s->key);
            if (!k || !in.keyDown(*k)) continue;
            if (!ui->canPress(s->object())) continue;
            int d = depth(s->object());
            bool replaced = false;
            for (std::size_t i = 0; i < claimed.size(); ++i) {
                if (claimed[i] != *k) continue;
                replaced = true;
                if (d > chosen[i].second) chosen[i] = {s, d};
            }
            if (!replaced) {
                claimed.push_back(*k);
                chosen.emplace_back(s, d);
            }
        }
        std::vector<Ref<KeyShortcut>> refs;
        for (auto& [s, d] : chosen) refs.emplace_back(s);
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

void KeyShortcut::update() {
    std::optional<Key> k = parseKey(key);
    if (!k) {
        if (!warned_) log::warn(str("KeyShortcut ", object().path(), ": \"", key, "\" is not a key"));
        warned_ = true;
        return;
    }
    if (holding_ && !input().key(*k)) end();
    router(engine()).route(engine());
}

void KeyShortcut::begin() {
    Selectable* s = target();
    if (!s) return;
    holding_ = true;
    s->pointerDown();
}

void KeyShortcut::end() {
    holding_ = false;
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
    r.add<KeyShortcut>("KeyShortcut").field("key", &KeyShortcut::key);
}

}  // namespace cl
