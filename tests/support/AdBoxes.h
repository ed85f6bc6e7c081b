#pragma once
// Where the ad boxes that come with a dialog lie over the widgets under it: each widget should be
// wholly under a box or clear of it, never cut in two.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ads/Ads.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace cl::test {

inline UiRect bannerSlotRect(const HouseAdClient& ads, int slot, glm::vec2 screen) {
    BannerRect b = bannerRect(ads.banner(slot), screen);
    return {b.x, b.y, b.w, b.h};
}

inline bool rectInside(const UiRect& r, const UiRect& box) {
    constexpr float e = 0.5f;
    return r.x >= box.x - e && r.y >= box.y - e && r.right() <= box.right() + e && r.top() <= box.top() + e;
}

inline bool rectsOverlap(const UiRect& a, const UiRect& b) {
    return std::min(a.right(), b.right()) > std::max(a.x, b.x) && std::min(a.top(), b.top()) > std::max(a.y, b.y);
}

// The shown widgets below `root` (the root too) that a shown banner of `slots` covers in part:
// "PATH / slot N". Layers that fill the whole screen (dim layers, covers) lie under everything
// and are left out.
inline std::vector<std::string> widgetsCutByAdBoxes(Engine& engine, SceneObject root, std::vector<int> slots) {
    UiSystem& ui = engine.service<UiSystem>();
    const HouseAdClient& ads = *engine.service<AdSystem>().house();
    const glm::vec2 screen = ui.screenSize();
    std::vector<std::string> cut;
    std::vector<SceneObject> todo{root};
    while (!todo.empty()) {
        SceneObject o = todo.back();
        todo.pop_back();
        if (!o.alive() || !o.shownInHierarchy()) continue;
        for (SceneObject c : o.children()) todo.push_back(c);
        std::optional<UiRect> r = ui.rectOf(o);
        if (!r || (r->w >= screen.x - 1 && r->h >= screen.y - 1)) continue;
        for (int slot : slots)
            if (ads.bannerShown(slot)) {
                UiRect box = bannerSlotRect(ads, slot, screen);
                if (rectsOverlap(*r, box) && !rectInside(*r, box)) cut.push_back(o.path() + " / slot " + std::to_string(slot));
            }
    }
    return cut;
}

}  // namespace cl::test
