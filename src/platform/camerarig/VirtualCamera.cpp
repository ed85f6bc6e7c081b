/*
 * Picks the live virtual camera and moves the real one to it. Cameras enter a list kept in the
 * engine's services when they are shown; each late update the brain asks that list for the best
 * candidate. A change of candidate stores the current pose as the start of a blend, and the
 * following updates ease from there to the target, which is read afresh each time because it may
 * move.
 */
#include "platform/camerarig/VirtualCamera.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"

namespace cl {

namespace {

// Every virtual camera that has been shown, so the brain never walks the scene for them.
struct VirtualCameraList {
    std::vector<Ref<VirtualCamera>> cameras;
    std::uint64_t shows = 0;
};

// Made on first use, so cameras and brain can come in any order.
VirtualCameraList& cameraList(Engine& engine) {
    if (auto* l = engine.services().find<VirtualCameraList>()) return *l;
    return engine.services().set(std::make_shared<VirtualCameraList>());
}

float ease(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

void VirtualCamera::onShown() {
    VirtualCameraList& l = cameraList(engine());
    // Counts up on every showing, so showing a camera again makes it the latest and lets it win a
    // tie. The list still holds it once.
    shownOrder_ = ++l.shows;
    Ref<VirtualCamera> self(this);
    if (std::find(l.cameras.begin(), l.cameras.end(), self) == l.cameras.end()) l.cameras.push_back(self);
}

VirtualCamera* liveVirtualCamera(Engine& engine) {
    VirtualCameraList& l = cameraList(engine);
    // Dead references go first, because the loop below dereferences every entry.
    std::erase_if(l.cameras, [](const Ref<VirtualCamera>& c) { return !c.alive(); });
    VirtualCamera* best = nullptr;
    for (const Ref<VirtualCamera>& r : l.cameras) {
        VirtualCamera* c = r.get();
        if (!c->live()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->shownOrder() > best->shownOrder()))
            best = c;
    }
    return best;
}

void CameraBrain::start() {
    homeLocalPos_ = object().localPosition();
    homeLocalRot_ = object().localRotation();
}

VirtualCamera* CameraBrain::pickLive() const { return liveVirtualCamera(engine()); }

// The home pose is local to the parent, so it is carried into world space through where the parent
// is now; without a parent, local and world are the same.
void CameraBrain::ownPose(glm::vec3& pos, glm::quat& rot) const {
    SceneObject self = object();
    SceneObject parent = self.parent();
    if (!parent.alive()) {
        pos = homeLocalPos_;
        rot = homeLocalRot_;
        return;
    }
    pos = glm::vec3(parent.localToWorld() * glm::vec4(homeLocalPos_, 1.0f));
    rot = parent.rotation() * homeLocalRot_;
}

void CameraBrain::lateUpdate() {
    SceneObject self = object();
    VirtualCamera* live = pickLive();
    // A destroyed camera leaves current_ empty, which looks the same as having none; following_
    // tells the two apart so that the blend home still starts.
    if (live != current_.get() || (!live && following_)) {
        // A new live camera, or the old one went: blend from wherever the camera is now.
        fromPos_ = self.position();
        fromRot_ = self.rotation();
        blendLeft_ = std::max(0.0f, blendTime);
        current_ = live;
        following_ = live != nullptr;
    } else if (!live && blendLeft_ <= 0.0f) {
        return;  // the camera is its own
    }

    glm::vec3 toPos;
    glm::quat toRot;
    if (live) {
        toPos = live->object().position();
        toRot = live->object().rotation();
    } else {
        ownPose(toPos, toRot);
    }
    blendLeft_ = std::max(0.0f, blendLeft_ - time().unscaledDeltaTime);
    float t = blendTime > 0.0f ? 1.0f - blendLeft_ / blendTime : 1.0f;
    // The way home ends by restoring the exact local pose, once; later updates return early above
    // and leave the camera to others.
    if (!live && blendLeft_ <= 0.0f) {
        if (ownPoseTouched_) {
            self.setLocalPosition(homeLocalPos_);
            self.setLocalRotation(homeLocalRot_);
        }
        ownPoseTouched_ = false;
        return;
    }
    // With blendTime 0.6 and 0.45 left, t is 0.25 and k about 0.156. The clamp covers a blendTime
    // changed during a blend.
    float k = ease(std::clamp(t, 0.0f, 1.0f));
    self.setPose(fromPos_ + (toPos - fromPos_) * k, glm::slerp(fromRot_, toRot, k));
    ownPoseTouched_ = true;
}

void registerCameraRigTypes(TypeRegistry& r) {
    r.add<VirtualCamera>("VirtualCamera")
        .field("priority", &VirtualCamera::priority)
        .op("Enable", &VirtualCamera::Enable)
        .op("Disable", &VirtualCamera::Disable)
        .op("SetEnabled", &VirtualCamera::SetEnabled);
    r.add<CameraBrain>("CameraBrain").field("blendTime", &CameraBrain::blendTime);
}

}  // namespace cl
