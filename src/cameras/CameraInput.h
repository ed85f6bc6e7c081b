#pragma once
// What the camera rigs read of the input: key codes that name mouse buttons as well as keys, the
// mouse axes, and yaw and pitch of a rotation.

#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "platform/core/Input.h"
#include "platform/graphics/EnumField.h"

namespace cl {

// A key or a mouse button, as a designer picks one. Mouse0 is the primary button.
enum class KeyCode { None, Mouse0, Mouse1, Mouse2, LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, Space };
template <>
struct EnumNames<KeyCode> {
    static constexpr std::pair<KeyCode, std::string_view> values[] = {
        {KeyCode::None, "None"},           {KeyCode::Mouse0, "Mouse0"},         {KeyCode::Mouse1, "Mouse1"},
        {KeyCode::Mouse2, "Mouse2"},       {KeyCode::LeftShift, "LeftShift"},   {KeyCode::RightShift, "RightShift"},
        {KeyCode::LeftCtrl, "LeftCtrl"},   {KeyCode::RightCtrl, "RightCtrl"},   {KeyCode::LeftAlt, "LeftAlt"},
        {KeyCode::RightAlt, "RightAlt"},   {KeyCode::Space, "Space"}};
};

bool keyHeld(const Input& in, KeyCode k);
bool keyWentDown(const Input& in, KeyCode k);
bool keyWentUp(const Input& in, KeyCode k);

// The mouse axes: a tenth of the pointer's movement in pixels this frame, x right and y up.
glm::vec2 mouseAxes(const Input& in);
// The scroll-wheel axis: a tenth per wheel step, positive away from the player.
float scrollAxis(const Input& in);

// Yaw (about world up) and pitch (positive looks down) of the direction a rotation faces, in
// degrees, yaw in (-180, 180] and pitch in [-90, 90]. Yaw-then-pitch rebuilds the rotation
// when it has no roll.
glm::vec2 yawPitchOf(const glm::quat& rotation);
// lo below lo, hi above hi; unlike std::clamp it is defined for bounds a designer set the wrong
// way round (or that a rig's floor crossed).
inline float clampTo(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The rotation with pitch then yaw, no roll: Euler angles (pitch, yaw, 0) in degrees.
glm::quat fromPitchYaw(float pitchDeg, float yawDeg);

}  // namespace cl
