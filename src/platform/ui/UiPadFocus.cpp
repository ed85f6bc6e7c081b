// The game pad walks the buttons: the d-pad moves a focus from button to button by where they
// stand on the screen, and A presses the one that has it. Only buttons a finger could press now
// take the focus — shown, on top, interactable — so the pad never reaches what the screen does
// not offer.
#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/UiSystem.h"

namespace cl {

std::vector<SceneObject> UiSystem::pressableButtons() {
    ensureLayout();
    std::vector<SceneObject> out;
    for (int t : layoutOrder_) {
        const TreeNode& node = tree_[static_cast<std::size_t>(t)];
        bool button = false;
        for (Selectable* s : node.parts.selectables)
            if (dynamic_cast<Button*>(s) || dynamic_cast<Toggle*>(s)) button = true;
        if (button && reach(node.object, {}, false)) out.push_back(node.object);
    }
    return out;
}

SceneObject UiSystem::padFocus() {
    if (!padFocus_.alive()) return {};
    if (!reach(padFocus_, {}, false)) return {};
    return padFocus_;
}

bool UiSystem::movePadFocus(glm::vec2 direction) {
    std::vector<SceneObject> buttons = pressableButtons();
    if (buttons.empty()) {
        padFocus_ = {};
        return false;
    }
    auto centre = [&](SceneObject o) { return nodeOf(o)->rect.center(); };
    SceneObject from = padFocus();
    SceneObject best;
    float bestScore = std::numeric_limits<float>::max();
    if (!from.alive()) {
        glm::vec2 middle = screen_ * 0.5f;
        for (SceneObject b : buttons) {
            glm::vec2 d = centre(b) - middle;
            float score = d.x * d.x + d.y * d.y;
            if (score < bestScore) bestScore = score, best = b;
        }
    } else {
        glm::vec2 at = centre(from);
        glm::vec2 dir = glm::length(direction) > 0.0f ? direction / glm::length(direction) : glm::vec2(1, 0);
        // Ahead, within a cone of about 63 degrees either side, near and in line winning; when the
        // cone holds nothing, anything on that side, so that every button can be reached.
        for (bool cone : {true, false}) {
            for (SceneObject b : buttons) {
                if (b == from) continue;
                glm::vec2 d = centre(b) - at;
                float along = d.x * dir.x + d.y * dir.y;
                float across = std::abs(d.x * dir.y - d.y * dir.x);
                if (along <= 1.0f || (cone && across > along * 2.0f)) continue;
                float score = along + across * 2.5f;
                if (score < bestScore) bestScore = score, best = b;
            }
            if (best.alive()) break;
        }
        if (!best.alive()) return true;  // nothing further that way: the focus stays
    }
    padFocus_ = best;
    drawValid_ = false;
    return best.alive();
}

bool UiSystem::pressPadFocus() {
    SceneObject f = padFocus();
    if (!f.alive()) return false;
    return static_cast<bool>(press(f));
}

void UiSystem::padStep(const Input& in) {
    if (!in.anyPadButtonDown()) return;
    constexpr std::pair<PadButton, glm::vec2> kMoves[] = {
        {PadButton::DpadUp, {0, 1}}, {PadButton::DpadDown, {0, -1}},
        {PadButton::DpadLeft, {-1, 0}}, {PadButton::DpadRight, {1, 0}}};
    for (const auto& [button, dir] : kMoves)
        if (in.padButtonDown(button)) movePadFocus(dir);
    if (in.padButtonDown(PadButton::A) && pressPadFocus()) padPressFrame_ = engine_.time().frameCount;
}

bool UiSystem::padPressTaken() const { return padPressFrame_ == engine_.time().frameCount; }

}  // namespace cl
