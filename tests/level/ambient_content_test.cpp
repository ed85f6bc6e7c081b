// The game's own levels come alive: turbines turn, clouds drift, a herd starts on its cue, and a
// shower leaves the ground of the rain level green.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/graphics/Terrain.h"
#include "support/ContentLevel.h"

namespace cl {
namespace {

using test::ContentLevel;

// The total weight of one ground layer over the whole map.
float layerTotal(Terrain& t, int layer) {
    float sum = 0.0f;
    for (int y = 0; y < t.alphamapHeight(); ++y)
        for (int x = 0; x < t.alphamapWidth(); ++x) sum += t.weight(x, y, layer);
    return sum;
}

TEST(AmbientLife, TheRainLevelsShowerComesAndGoesAndLeavesTheGroundGreen) {
    ContentLevel g(ModeSelected::OffroadWorld, 2);
    ASSERT_TRUE(g.started);
    auto* terrain = g.find("/Offroad2/Terrain").getComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    SceneObject rain = g.find("/CameraRig/Rain");
    // Taken before any time passes: the later check needs the original amount, and by then this
    // layer is down to zero.
    const float dry = layerTotal(*terrain, 0);
    EXPECT_GT(dry, 100.0f) << "dry grass at first";
    EXPECT_EQ(layerTotal(*terrain, 1), 0.0f);
    EXPECT_FALSE(rain.shownInHierarchy());

    // The runs add up, so the checks fall at 21, 31 and 35 seconds. Lengthening one moves all the
    // later ones along the shower's course.
    g.driver.runFor(21.0);
    EXPECT_TRUE(rain.shownInHierarchy()) << "the shower has started";
    EXPECT_EQ(layerTotal(*terrain, 1), 0.0f) << "the ground is still dry";
    g.driver.runFor(10.0);
    EXPECT_EQ(layerTotal(*terrain, 0), 0.0f);
    // One percent of the starting total leaves room for rounding summed over the whole map, while
    // still showing that the second layer took over what the first lost.
    EXPECT_NEAR(layerTotal(*terrain, 1), dry, 0.01f * dry) << "the green has taken the dry grass's place";
    g.driver.runFor(4.0);
    EXPECT_FALSE(rain.shownInHierarchy()) << "the shower is over";
}

TEST(AmbientLife, TheHerdStandsUntilItsCueThenGrazesTurbinesTurnAndCloudsDrift) {
    ContentLevel g(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(g.started);
    SceneObject cow = g.find("/Offroad0/Herd/Cow0");
    auto* anim = cow.getComponent<AnimationController>();
    ASSERT_NE(anim, nullptr);
    SceneObject rotor = g.find("/Offroad0/Windmill/Rotor");
    SceneObject cloud = g.find("/Offroad0/Clouds/Cloud");
    ASSERT_TRUE(rotor.alive() && cloud.alive());
    // Copies of the starting poses, kept because the objects themselves move on during the runs.
    glm::vec3 standing = cow.position(), cloudAt = cloud.position();
    glm::quat rotorAt = rotor.localRotation();

    g.driver.runFor(10.0);
    EXPECT_FALSE(anim->enabled());
    EXPECT_LT(glm::distance(cow.position(), standing), 0.01f) << "the herd waits for its cue";
    // A quaternion and its negative are the same rotation, hence the absolute value. Below 0.999
    // means the rotor stands more than about 5 degrees from where it began.
    EXPECT_LT(std::abs(glm::dot(rotor.localRotation(), rotorAt)), 0.999f) << "the rotor turns";
    // More than 15 m in 10 seconds asks for an average above 1.5 m/s.
    EXPECT_GT(glm::distance(cloud.position(), cloudAt), 15.0f) << "the cloud drifts on the wind";

    // Brings the total to 24 seconds; the cue has to fall between the two checks.
    g.driver.runFor(14.0);
    EXPECT_TRUE(anim->enabled());
    EXPECT_GT(glm::distance(cow.position(), standing), 1.0f) << "the herd grazes once cued";
}

}  // namespace
}  // namespace cl
