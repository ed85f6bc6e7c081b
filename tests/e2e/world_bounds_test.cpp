// The edges of the game's own levels: a bus driven flat out in any direction stays inside the
// fence, and the reset puts a bus that has left the road (or lies on its side) back on its route.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "level/GamePlayScript_.h"
#include "level/LevelRoute.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/ContentCounts.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

struct LevelCase {
    ModeSelected mode;
    int level;
};
// Every off-road and parking level of the game's own content.
std::vector<LevelCase> contentLevels() {
    std::vector<LevelCase> out;
    for (ModeSelected mode : {ModeSelected::OffroadWorld, ModeSelected::Parking})
        for (int level = 0; level < contentChoices(mode).levels; ++level) out.push_back({mode, level});
    return out;
}

// One level of the game's own content, headless, its stops and failure zones made inert so that
// nothing but the fence stops the bus, and no countdown.
struct PlayedLevel {
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    SceneObject root, bus;
    VehicleController* vc = nullptr;

    explicit PlayedLevel(LevelCase c) {
        log::setEcho(false);
        installGame(engine,
                    GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR, .offline = true});
        GameManager& gm = GameManager::Instance(engine);
        gm.SelectedMode_ = c.mode;
        engine.service<SaveStore>().WriteInt(gm.levelIndexKey(c.mode), c.level);
        engine.service<SaveStore>().WriteInt("Vehicle", 0);
        engine.scenes().load("Game_PlayScene");
        driver.runUntil([&] { return GamePlayScript_::instance(engine) && GamePlayScript_::instance(engine)->levelStarted(); }, 3.0);
        driver.step(2);
        GamePlayScript_& gp = *GamePlayScript_::instance(engine);
        root = gp.levelList()[static_cast<std::size_t>(c.level)].PlayerStartPoint.parent();
        bus = gp.ActiveVehicle;
        vc = bus.getComponent<VehicleController>();
        vc->startEngine();
        gp.isStart = false;  // no countdown: as long as it takes
    }
    ~PlayedLevel() { engine.shutdown(); }

    void untagAll(SceneObject o) {
        o.setTag("Untagged");
        for (SceneObject ch : o.children()) untagAll(ch);
    }
    float bound(const char* name, bool x) {
        for (SceneObject ch : root.children())
            if (ch.name() == name) return x ? ch.position().x : ch.position().z;
        ADD_FAILURE() << "no " << name;
        return 0.0f;
    }
};

TEST(WorldBounds, ABusDrivenFlatOutAnyWayStaysInsideTheFence) {
    const std::vector<LevelCase> levels = contentLevels();
    EXPECT_FALSE(levels.empty());
    for (const LevelCase& c : levels) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " level " + std::to_string(c.level));
        PlayedLevel p(c);
        ASSERT_NE(p.vc, nullptr);
        p.untagAll(p.root);
        float west = p.bound("BoundWest", true), east = p.bound("BoundEast", true);
        float south = p.bound("BoundSouth", false), north = p.bound("BoundNorth", false);
        glm::vec3 start = p.bus.position();
        int reached = 0;
        for (int heading = 0; heading < 360; heading += 90) {
            SCOPED_TRACE(heading);
            p.bus.setPosition(start + glm::vec3(0, 0.5f, 0));
            p.bus.setRotation(glm::angleAxis(glm::radians(static_cast<float>(heading)), glm::vec3(0, 1, 0)));
            p.driver.step(30);
            float still = 0.0f, nearest = 1e9f;
            bool outside = false;
            p.driver.runUntil([&] {
                VehicleInput in;
                in.throttle = 1.0f;
                p.vc->drive(in);
                glm::vec3 b = p.bus.position();
                outside = outside || b.x < west || b.x > east || b.z < south || b.z > north || b.y < -10.0f;
                nearest = std::min({nearest, b.x - west, east - b.x, b.z - south, north - b.z});
                still = std::abs(p.vc->speedKmh()) < 1.0f ? still + 1.0f / 60.0f : 0.0f;
                return outside || still > 2.0f;
            }, 80.0);
            EXPECT_FALSE(outside) << "the bus left the playable area at " << p.bus.position().x << ", "
                                  << p.bus.position().z;
            reached += nearest < 8.0f;

        }
        // Steep hills stop it short on some sides of the hilliest levels; the fence stops it elsewhere.
        EXPECT_GE(reached, 1) << "the bus drove up to the fence";
    }
}

TEST(WorldBounds, ResetPutsABusOffTheRoadBackOnItsRouteUprightAndFacingAlongIt) {
    for (const LevelCase& c : {LevelCase{ModeSelected::OffroadWorld, 0}, LevelCase{ModeSelected::OffroadWorld, 3},
                               LevelCase{ModeSelected::Parking, 0}}) {
        SCOPED_TRACE(std::string(modeName(c.mode)) + " level " + std::to_string(c.level));
        PlayedLevel p(c);
        p.untagAll(p.root);  // the bog beside the road is not what this is about
        GamePlayScript_& gp = *GamePlayScript_::instance(p.engine);
        std::vector<glm::vec3> route = levelRoute(p.root);
        ASSERT_GE(route.size(), 3u);
        glm::vec3 mid = route[route.size() / 3];
        glm::vec3 along = glm::normalize(route[route.size() / 3 + 1] - mid);

        // Thirty metres off the road, on its side.
        glm::vec3 off = mid + glm::normalize(glm::cross(glm::vec3(0, 1, 0), along)) * 30.0f + glm::vec3(0, 2, 0);
        p.bus.setPosition(off);
        p.bus.setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        gp.ResetObjectPosition();
        p.driver.runFor(3.1);
        p.driver.runFor(1.0);  // settles on its wheels
        ASSERT_TRUE(p.bus.alive()) << p.engine.service<SaveStore>().ReadString("GameOver") << " / " << [] {
            std::string all;
            for (const std::string& l : log::recent()) all += l + "\n";
            return all;
        }();
        std::optional<RoutePoint> on = nearestOnRoute(route, p.bus.position());
        ASSERT_TRUE(on);
        EXPECT_LT(on->distance, 1.0f);
        EXPECT_GT(p.bus.up().y, 0.97f) << "on its wheels";
        EXPECT_GT(glm::dot(p.bus.forward(), on->direction), 0.95f) << "facing along the road";
        EXPECT_LT(std::abs(p.vc->speedKmh()), 2.0f);

        // On the road and upright, the reset only lifts it by the offset.
        glm::vec3 before = p.bus.position();
        gp.ResetObjectPosition();
        p.driver.runFor(3.0 + 1.0 / 120.0);
        glm::vec3 moved = p.bus.position() - before;
        EXPECT_NEAR(moved.x, gp.xOffset, 0.02f);
        EXPECT_NEAR(moved.y, gp.yOffset, 0.02f);
        EXPECT_NEAR(moved.z, gp.zOffset, 0.02f);
    }
}

}  // namespace
}  // namespace cl::test
