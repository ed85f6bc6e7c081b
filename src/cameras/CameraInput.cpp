/*
 * Maps a KeyCode onto the platform's mouse buttons and keys, and converts between rotations and
 * yaw/pitch angles in degrees. Each key query tries buttonOf() first and keyOf() second; a code
 * that neither knows, such as None, reads as not pressed. The two angle conversions share one
 * convention, forward along +z, and must change together.
 */
#include "cameras/CameraInput.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace cl {

namespace {

std::optional<MouseButton> buttonOf(KeyCode k) {
    switch (k) {
        case KeyCode::Mouse0: return MouseButton::Left;
        case KeyCode::Mouse1: return MouseButton::Right;
        case KeyCode::Mouse2: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

std::optional<Key> keyOf(KeyCode k) {
    switch (k) {
        case KeyCode::LeftShift: return Key::LeftShift;
        case KeyCode::RightShift: return Key::RightShift;
        case KeyCode::LeftCtrl: return Key::LeftCtrl;
        case KeyCode::RightCtrl: return Key::RightCtrl;
        case KeyCode::LeftAlt: return Key::LeftAlt;
        case KeyCode::RightAlt: return Key::RightAlt;
        case KeyCode::Space: return Key::Space;
        default: return std::nullopt;
    }
}

}  // namespace

bool keyHeld(const Input& in, KeyCode k) {
    if (auto b = buttonOf(k)) return in.mouseButton(*b);
    if (auto key = keyOf(k)) return in.key(*key);
    return false;
}

bool keyWentDown(const Input& in, KeyCode k) {
    if (auto b = buttonOf(k)) return in.mouseButtonDown(*b);
    if (auto key = keyOf(k)) return in.keyDown(*key);
    return false;
}

bool keyWentUp(const Input& in, KeyCode k) {
    if (auto b = buttonOf(k)) return in.mouseButtonUp(*b);
    if (auto key = keyOf(k)) return in.keyUp(*key);
    return false;
}

glm::vec2 mouseAxes(const Input& in) { return in.mouseDelta() * 0.1f; }

float scrollAxis(const Input& in) { return in.mouseScroll() * 0.1f; }

// Facing +x gives atan2(1, 0), a yaw of 90; facing straight down gives asin(1), a pitch of 90. The
// clamp is needed because rounding can leave f.y just beyond 1, where asin returns NaN.
glm::vec2 yawPitchOf(const glm::quat& rotation) {
    glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    float yaw = glm::degrees(std::atan2(f.x, f.z));
    float pitch = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
    return {yaw, pitch};
}

glm::quat fromPitchYaw(float pitchDeg, float yawDeg) {
    // The right-hand factor applies first: pitch about x, then yaw about world up. Swapping them
    // would bring in roll.
    return glm::angleAxis(glm::radians(yawDeg), glm::vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitchDeg), glm::vec3(1, 0, 0));
}

}  // namespace cl
