// A figure's limbs swing while it walks and come to rest when it stands.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/WalkCycle.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

float pitch(SceneObject o) { return glm::degrees(glm::eulerAngles(o.localRotation())).x; }

struct Figure {
    explicit Figure(Engine& e) {
        // The figure rides on a carrier, as a walker's look rides on the walker that a path moves.
        carrier = e.createObject("Walker");
        SceneObject person = e.createObject("Person", carrier);
        legs[0] = e.createObject("LegL", person);
        legs[1] = e.createObject("LegR", person);
        arms[0] = e.createObject("ArmL", person);
        arms[1] = e.createObject("ArmR", person);
        walk = person.addComponent<WalkCycle>();
        walk->leftLeg = legs[0];
        walk->rightLeg = legs[1];
        walk->leftArm = arms[0];
        walk->rightArm = arms[1];
    }
    SceneObject carrier, legs[2], arms[2];
    WalkCycle* walk = nullptr;
};

TEST(WalkCycle, LimbsSwingOppositeWaysWhileWalkingAndRestWhenStanding) {
    Engine e;
    HeadlessDriver d(e);
    Figure f(e);
    d.step(10);
    EXPECT_EQ(f.walk->amount(), 0.0f);  // standing: nothing swings
    EXPECT_EQ(pitch(f.legs[0]), 0.0f);

    // Walking at 1.3 m/s for two seconds: the stride turns with the distance covered.
    float biggest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        f.carrier.setPosition(f.carrier.position() + glm::vec3(0, 0, 1.3f / 60.0f));
        d.step();
        biggest = std::max(biggest, std::abs(pitch(f.legs[0])));
        EXPECT_NEAR(pitch(f.legs[0]), -pitch(f.legs[1]), 1e-3f);
        EXPECT_NEAR(pitch(f.arms[0]), -0.8f * pitch(f.legs[0]), 1e-3f);  // an arm against its own side's leg
    }
    EXPECT_GT(biggest, 20.0f);
    EXPECT_LE(biggest, f.walk->swing + 1e-3f);
    EXPECT_NEAR(f.walk->phase(), std::fmod(2.6f / f.walk->stride * 6.2831853f, 6.2831853f), 0.05f);

    // Put somewhere else at once, it has not walked there; then it stands and its limbs come to rest.
    float phase = f.walk->phase();
    f.carrier.setPosition(f.carrier.position() + glm::vec3(40, 0, 0));
    d.step();
    EXPECT_NEAR(f.walk->phase(), phase, 1e-4f);
    d.step(120);
    EXPECT_EQ(f.walk->amount(), 0.0f);
    EXPECT_NEAR(pitch(f.legs[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(pitch(f.arms[1]), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace cl
