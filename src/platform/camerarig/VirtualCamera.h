#pragma once
// The camera-rig package: virtual cameras are poses with a priority that rigs move and aim; one
// CameraBrain on the real camera follows the live one, the shown and enabled virtual camera
// with the highest priority (the most recently shown on a tie), and blends to a newly live
// one over `blendTime`. With none live the camera is its own: the brain blends back to the
// pose its parent gives it, then leaves it alone, so the rig that carries the camera (the
// driving camera, say) and effects on it (a shake) work as if there were no brain.

#include <cstdint>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Object.h"

namespace cl {

class VirtualCamera : public Behaviour {
    CL_COMPONENT(VirtualCamera)
public:
    int priority = 10;

    // Shown in the hierarchy and enabled: a candidate for the brain.
    bool live() const { return alive() && activeAndEnabled(); }
    std::uint64_t shownOrder() const { return shownOrder_; }

    // Designer-bindable switches.
    void Enable() { setEnabled(true); }
    void Disable() { setEnabled(false); }
    void SetEnabled(bool on) { setEnabled(on); }

protected:
    void onShown() override;

private:
    std::uint64_t shownOrder_ = 0;
};

class CameraBrain : public Behaviour {
    CL_COMPONENT(CameraBrain)
public:
    float blendTime = 0.6f;  // seconds of unscaled time; 0 cuts

    // The virtual camera followed now; none when the camera is its own.
    VirtualCamera* liveCamera() const { return current_.get(); }
    bool blending() const { return blendLeft_ > 0.0f; }

protected:
    void start() override;
    void lateUpdate() override;

private:
    VirtualCamera* pickLive() const;
    void ownPose(glm::vec3& pos, glm::quat& rot) const;

    Ref<VirtualCamera> current_;
    bool following_ = false;  // current_ was live at the last step (it may be gone since)
    glm::vec3 homeLocalPos_{0.0f};
    glm::quat homeLocalRot_{1, 0, 0, 0};
    glm::vec3 fromPos_{0.0f};
    glm::quat fromRot_{1, 0, 0, 0};
    float blendLeft_ = 0.0f;
    bool ownPoseTouched_ = false;  // the brain moved the camera off its own pose
};

// The virtual camera the brain would follow now, among every live one of the engine.
VirtualCamera* liveVirtualCamera(Engine& engine);

void registerCameraRigTypes(TypeRegistry& registry);

}  // namespace cl
