// City levels: walkers on every path of the level, the opening cinematic 0.1 s after the start
// (or after the first-time intro), the start-engine button only when it has ended; and the town's
// scenery: billboards facing the camera, the cloud dome over the bus, the traffic remover.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "level/CityLevelsHandler.h"
#include "level/CityScenery.h"
#include "level/GamePlayScript_.h"
#include "level/IntroCutScene.h"
#include "level/LevelManager.h"
#include "platform/anim/Timeline.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/graphics/Camera.h"
#include "platform/paths/WaypointPath.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/RigidBody.h"
#include "platform/save/SaveStore.h"
#include "platform/traffic/Traffic.h"
#include "platform/vehicle/VehicleService.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// The game's own city scene, headless, at a city level.
struct CityGame {
    // Declared before the engine because members are destroyed in reverse order: the engine, which
    // keeps its data in this folder, goes first and the folder after it.
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};

    // By default the intro counts as seen, so the level goes straight to its own opening; 0 stands
    // for a fresh install, where the intro comes first.
    explicit CityGame(int level, int introSeen = 1) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::CityMode;
        // Mode, level and intro flag are all in place before the scene loads, because the level's
        // start reads them. Set after the load, they would come too late for the walkers and the
        // opening.
        engine.service<SaveStore>().WriteInt("CityModeLevelIndex", level);
        engine.service<SaveStore>().WriteInt("IntroShowCity", introSeen);
        // From here the recent log holds only what the scene's load and play write, which the
        // check for error lines relies on.
        log::clearRecent();
        engine.scenes().load("Game_PlayCity");
        driver.step(2);
    }
    GamePlayScript_& gp() { return *GamePlayScript_::instance(engine).get(); }
    // Goes from the current level's start point up to its parent, the level's root, which carries
    // the handler. Both steps are taken unchecked, so a level needs its start point directly under
    // that root.
    CityLevelsHandler& handler() {
        SceneObject root = gp().LevelCity[static_cast<std::size_t>(gp().LevelIndex)].PlayerStartPoint.parent();
        return *root.getComponent<CityLevelsHandler>();
    }
    // Asks about the whole chain of parents, so an object that is itself switched on under a
    // hidden parent counts as not shown.
    bool shown(const std::string& path) { return engine.find(path).shownInHierarchy(); }
    bool playerCamera() { return engine.service<VehicleService>().activePlayerCamera().shownInHierarchy(); }
};

TEST(CityLevel, EveryLevelPutsOneWalkerOnEachOfItsPathsAndOpensWithItsCinematicBeforeTheStartButton) {
    for (int level = 0; level < 5; ++level) {
        // Each level gets a fresh engine and save folder, so nothing a level stores or shows
        // reaches the next one.
        SCOPED_TRACE(level);
        CityGame g(level);
        CityLevelsHandler& h = g.handler();
        ASSERT_FALSE(h.paths_.empty());
        // Must stop the test on a mismatch, since the loop below uses one index for both lists.
        ASSERT_EQ(h.walkers().size(), h.paths_.size());
        for (std::size_t i = 0; i < h.paths_.size(); ++i) {
            auto* f = h.walkers()[i].getComponent<PathFollower>();
            ASSERT_NE(f, nullptr);
            // Compares the path objects themselves, so two walkers sharing one path fail even if
            // the paths look alike.
            EXPECT_EQ(f->path.get(), h.paths_[i].get()) << "walker " << i << " walks its own path";
            EXPECT_EQ(h.walkers()[i].tag(), "NPC");
        }
        // Right after the start the cinematic is due but not shown; the button is hidden already.
        EXPECT_FALSE(g.shown("/Canvas/StartEngineBtn"));
        EXPECT_FALSE(h.StartCinematics_.shownInHierarchy());
        // Passes the 0.1 s delay with about 0.05 s to spare.
        g.driver.runFor(0.15);
        EXPECT_TRUE(h.StartCinematics_.shownInHierarchy());
        // Already true while the cinematic is still playing: the flag means that the opening has
        // been started, not that it is over. It is what keeps a later call from starting it again.
        EXPECT_TRUE(h.StartCinematicsDone_);
        EXPECT_FALSE(g.playerCamera());
        EXPECT_FALSE(g.shown("/Canvas/AllControlls"));
        EXPECT_FALSE(g.shown("/Canvas/DemoPanel"));

        auto* opening = h.StartCinematics_.getComponent<Timeline>();
        ASSERT_NE(opening, nullptr);
        // The cinematic has already run for about 0.05 s. With a length of 10 s this wait brings
        // it to about 9.75 s, still playing, and the next 0.3 s to about 10.05 s, just past its
        // end.
        g.driver.runFor(opening->length - 0.3);
        EXPECT_FALSE(g.shown("/Canvas/StartEngineBtn")) << "not before the cinematic's end";
        g.driver.runFor(0.3);
        EXPECT_TRUE(g.shown("/Canvas/StartEngineBtn"));
        EXPECT_FALSE(h.StartCinematics_.shownInHierarchy());
        EXPECT_TRUE(g.playerCamera());
        EXPECT_FALSE(g.shown("/Canvas/AllControlls")) << "the engine start shows the controls";
        // Counts the end signals, since an end sent twice would leave the screen looking the same.
        EXPECT_EQ(opening->endsSent(), 1);

        // A later call (the intro's end arriving late, say) plays no second cinematic.
        h.LevelCutScene_();
        // Three times the opening's delay, so a second cinematic would be showing by now.
        g.driver.runFor(0.3);
        EXPECT_FALSE(h.StartCinematics_.shownInHierarchy());
    }
}

// A fresh install's first city level: the intro flies first with the walkers already out behind
// it; its end brings the loading panel for 3 s, then the level's own opening; no error line.
TEST(CityLevel, TheFirstCityLevelPlaysTheIntroThenItsOpeningWithoutAnErrorLine) {
    CityGame g(0, /*introSeen=*/0);
    // The same wait that brings up the opening when the intro has been seen, so an opening still
    // hidden after it is really being held back.
    g.driver.runFor(0.15);
    SceneObject intro = g.engine.find("/CityIntro");
    ASSERT_TRUE(intro.alive()) << "the intro was made";
    auto* cut = intro.getComponent<IntroCutScene>();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(g.handler().walkers().size(), g.handler().paths_.size());
    EXPECT_FALSE(g.handler().StartCinematics_.shownInHierarchy()) << "the opening waits for the intro";
    // Ends the intro by hand instead of flying it through. The loading panel is up as soon as the
    // call returns, with no frame in between.
    cut->SkipOrEndCutScene_City_();
    EXPECT_TRUE(g.shown("/Canvas/LoadingPanel"));
    g.driver.runFor(2.9);
    EXPECT_FALSE(g.handler().StartCinematics_.shownInHierarchy());
    // Now 3.2 s after the intro's end: the panel's 3 s and the opening's own 0.1 s delay have both
    // passed.
    g.driver.runFor(0.3);
    EXPECT_FALSE(g.shown("/Canvas/LoadingPanel"));
    EXPECT_TRUE(g.handler().StartCinematics_.shownInHierarchy());
    // The intro's end has stored it as seen, the same value the other levels here start with to go
    // without it.
    EXPECT_EQ(g.engine.service<SaveStore>().ReadInt("IntroShowCity"), 1);
    for (const std::string& line : log::recent()) EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// A small city level built in code, for what the game's own content never does.
struct CodeCity {
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    SceneObject root, opening, button, intro;
    CityLevelsHandler* handler = nullptr;

    // More paths than templates, no templates at all and a level with no intro to show can each be
    // asked for here.
    CodeCity(int paths, int templates, bool introTemplate) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = dir / "content"});
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::CityMode;
        // The intro counts as unseen in every level built here, so whether one plays depends on
        // the level manager having a template for it.
        engine.service<SaveStore>().WriteInt("IntroShowCity", 0);
        log::clearRecent();
        // The handler is added before its walkers and paths are filled in, so the build is one
        // batch and the first frames run only once it is complete.
        engine.beginBatch();
        button = engine.createObject("StartEngineBtn");
        auto* lm = engine.createObject("LevelManager").addComponent<LevelManager>();
        lm->StartEngineBtn_ = button;
        if (introTemplate) {
            intro = engine.createObject("Intro");
            intro.hide();
            lm->StartCinematics_Template_ = intro;
        }
        root = engine.createObject("City0");
        opening = engine.createObject("Opening", root);
        opening.hide();
        SceneObject kinds = engine.createObject("Walkers");
        // Hiding this parent hides every template under it. A walker that shows later must
        // therefore have been brought out from under it.
        kinds.hide();
        handler = root.addComponent<CityLevelsHandler>();
        handler->StartCinematics_ = opening;
        for (int i = 0; i < templates; ++i) {
            SceneObject t = engine.createObject("Walker" + std::to_string(i), kinds);
            t.addComponent<PathFollower>();
            handler->Npcs_.push_back(t);
        }
        for (int i = 0; i < paths; ++i) {
            SceneObject p = engine.createObject("Path" + std::to_string(i), root);
            // Path 2, for example, stands at (20, 0, 5) and its single waypoint at (20, 0, 15), so
            // a walker's place tells which path it got and whether it stands at the path or at the
            // waypoint.
            p.setPosition({10.0f * static_cast<float>(i), 0.0f, 5.0f});
            engine.createObject("W0", p).setLocalPosition({0, 0, 10});
            handler->paths_.push_back(p.addComponent<WaypointPath>());
        }
        engine.endBatch();
        driver.step(2);
    }
};

TEST(CityLevel, ThreePathsMakeThreeWalkersEachAtItsPathAndNoTemplatesMakeNoneWithAClearLine) {
    // Three paths share two templates, so at least one template has to serve twice.
    CodeCity three(3, 2, false);
    ASSERT_EQ(three.handler->walkers().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SceneObject w = three.handler->walkers()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(glm::distance(w.position(), glm::vec3(10.0f * static_cast<float>(i), 0, 5)), 0.0f, 1e-4f);
        EXPECT_TRUE(w.shownInHierarchy());
    }

    CodeCity none(2, 0, false);
    EXPECT_TRUE(none.handler->walkers().empty());
    // Building the second level cleared the log and the first has not run since, so this line can
    // only come from the level without templates.
    EXPECT_TRUE(log::contains("2 walker paths but no walker templates"));
}

TEST(CityLevel, WhileTheIntroPlaysTheOpeningWaitsForItsEnd) {
    CodeCity g(1, 1, true);
    // Ten times the opening's delay, so it is the intro that holds the opening back and not the
    // delay.
    g.driver.runFor(1.0);
    EXPECT_FALSE(g.opening.shownInHierarchy()) << "the intro's end starts the opening";
    EXPECT_FALSE(g.button.shownInHierarchy()) << "hidden by the intro";
    // Stands in for the intro's end. The delay counts from this call: still hidden after 0.05 s,
    // shown by 0.15 s.
    g.handler->LevelCutScene_();
    g.driver.runFor(0.05);
    EXPECT_FALSE(g.opening.shownInHierarchy());
    g.driver.runFor(0.1);
    EXPECT_TRUE(g.opening.shownInHierarchy());
    // Called by hand because this opening is a bare object with no timeline to report its end.
    g.handler->Cinematics_Done_();
    EXPECT_TRUE(g.button.shownInHierarchy());
    EXPECT_FALSE(g.opening.shownInHierarchy());
}

// --- scenery -----------------------------------------------------------------------------------

struct Scenery : ::testing::Test {
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    void SetUp() override {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = dir / "content"});
    }
};

TEST_F(Scenery, ACloudDomeFollowsItsPlayerAndTurnsAndWithoutOneStaysStill) {
    SceneObject bus = engine.createObject("Bus");
    bus.setPosition({30, 0, -12});
    SceneObject dome = engine.createObject("Dome");
    auto* scs = dome.addComponent<SCS>();
    scs->Player = bus;
    scs->CloudsSpeed = 10.0f;
    SceneObject idle = engine.createObject("IdleDome");
    idle.setPosition({1, 2, 3});
    // Turns at the same speed setting as the other dome, so only the missing player can explain
    // its standing still.
    idle.addComponent<SCS>()->CloudsSpeed = 10.0f;
    driver.runFor(1.0);
    EXPECT_NEAR(glm::distance(dome.position(), bus.position()), 0.0f, 1e-4f);
    // The size of the turn whatever its axis: 10 degrees a second for one second. The half degree
    // of tolerance is worth 0.05 s of turning.
    float turned = glm::degrees(glm::angle(dome.rotation()));
    EXPECT_NEAR(turned, 10.0f, 0.5f);
    EXPECT_NEAR(glm::distance(idle.position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::angle(idle.rotation()), 0.0f, 1e-5f);
}

TEST_F(Scenery, ABillboardFacesTheCameraEveryFrameOrOnlyAtStart) {
    SceneObject cam = engine.createObject("Cam");
    cam.addComponent<Camera>();
    cam.setPosition({0, 0, -20});
    SceneObject board = engine.createObject("Board");
    board.addComponent<LookAtCamera>();  // the main camera
    SceneObject once = engine.createObject("Once");
    once.addComponent<LookAtCamera>()->lookOnlyAtStart = true;
    driver.step(2);
    auto facing = [](SceneObject o, glm::vec3 at) {
        // The cosine between the board's +z side and the direction to the point: 1 is face on, 0
        // is side on. A tolerance of 1e-4 allows a little under one degree.
        return glm::dot(glm::normalize(o.rotation() * glm::vec3(0, 0, 1)), glm::normalize(at - o.position()));
    };
    EXPECT_NEAR(facing(board, cam.position()), 1.0f, 1e-4f);
    EXPECT_NEAR(facing(once, cam.position()), 1.0f, 1e-4f);
    // A quarter turn round the boards, so one that did not follow would score 0 against the new
    // place.
    cam.setPosition({20, 0, 0});
    driver.step(1);
    EXPECT_NEAR(facing(board, cam.position()), 1.0f, 1e-4f);
    EXPECT_NEAR(facing(once, glm::vec3(0, 0, -20)), 1.0f, 1e-4f) << "kept its first turn";
}

TEST_F(Scenery, ATrafficRemoverTakesTrafficCarsAndLetsEverythingElsePass) {
    SceneObject remover = engine.createObject("Remover");
    auto* box = remover.addComponent<BoxCollider>();
    box->isTrigger = true;
    // Reaches 1 m either way along z, while the movers wait at z = -10 with a half length of 2.1
    // m, so nothing touches it until they are moved.
    box->size = {6, 3, 2};
    remover.addComponent<DestroyTraffic>();
    auto mover = [this](const char* name, const char* tag) {
        SceneObject o = engine.createObject(name);
        o.setPosition({0, 0, -10});
        // Kinematic, so gravity and contacts leave the bodies where the test puts them.
        o.addComponent<RigidBody>()->isKinematic = true;
        o.addComponent<BoxCollider>()->size = {1.8f, 1.4f, 4.2f};
        if (tag) o.setTag(tag);
        return o;
    };
    SceneObject car = mover("Car", "TrafficCar");
    // Differs from the car only in name and tag and goes to the same spot, so its survival shows
    // that the tag decides.
    SceneObject van = mover("Van", "Player");
    driver.step(2);
    car.setPosition({0, 0, 0});
    van.setPosition({0, 0, 0});
    driver.step(3);
    EXPECT_FALSE(car.alive());
    EXPECT_TRUE(van.alive());
    EXPECT_TRUE(log::contains("Traffic"));
}

}  // namespace
}  // namespace cl::test
