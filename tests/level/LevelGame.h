/*
 * Sets up a whole game, seeds its save with the choices a player would have made, and loads the
 * level so that a test starts with it already built. The constructor's order counts: services
 * first, then saved choices, then scene registrations, and last the load with two frames. A test
 * then moves the bus, steps the driver and reads the outcome from the scene, the load counters,
 * the event file or the log. The shortcuts look their object up again on each call, so they follow
 * the engine's current scene.
 */
#pragma once
// A headless game playing the code-built level: every service installed, a temporary data folder,
// the results and menu scenes as stand-ins, and helpers to drive the bus onto triggers.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LevelScene.h"
#include "platform/ads/Ads.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/save/SaveStore.h"
#include "platform/vehicle/VehicleService.h"
#include "services/EventConsent.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {

struct LevelGameOptions {
    ModeSelected mode = ModeSelected::OffroadWorld;
    int levelIndex = 0;
    int vehicle = 0;
    int controlIndex = 0;
    bool online = true;
    bool introSeen = true;  // "IntroShow" and "IntroShowCity" already 1
    bool resultsScene = true;  // false: the results scene cannot load, so the level stays to be looked at
    LevelSceneOptions scene{};
};

class LevelGame {
public:
    // Declared before the engine, so the folder is still there while the engine is being
    // destroyed.
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    int resultsLoads = 0;
    int menuLoads = 0;

    explicit LevelGame(LevelGameOptions o = {}) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = dir / "content"});
        installVehicles(engine);
        engine.service<Device>().overrideReachability(o.online ? NetworkReachability::ViaLocalArea
                                                               : NetworkReachability::NotReachable);
        SaveStore& s = store();
        s.WriteInt(kEventConsentKey, static_cast<int>(EventConsent::Allowed));  // answered on an earlier start
        GameManager& gm = GameManager::Instance(engine);
        gm.SelectedMode_ = o.mode;
        // The key depends on the mode, so the index is stored for the mode chosen above. It has to
        // be in the save before the scene loads.
        s.WriteInt(gm.levelIndexKey(o.mode), o.levelIndex);
        s.WriteInt("Vehicle", o.vehicle);
        s.WriteInt("ControlIndex", o.controlIndex);
        if (o.introSeen) {
            s.WriteInt("IntroShow", 1);
            s.WriteInt("IntroShowCity", 1);
        }
        LevelSceneOptions so = o.scene;
        // Overrides whatever the test put in scene.playedLevel: the stops must be in the same
        // level that the save selects.
        so.playedLevel = o.levelIndex;
        // Holds its own copy of the options, because the scene manager keeps the builder and may
        // run it again after this constructor has returned.
        auto build = [so](Engine& e) { buildLevelScene(e, so); };
        engine.scenes().registerScene("Game_PlayScene", build);
        engine.scenes().registerScene("Game_PlayCity", build);
        if (o.resultsScene)
            engine.scenes().registerScene("Game_OverScene", [this](Engine& e) {
                ++resultsLoads;
                e.createObject("Results");
            });
        engine.scenes().registerScene("Main_MenuScene", [this](Engine& e) {
            ++menuLoads;
            e.createObject("Menu");
        });
        log::clearRecent();
        engine.scenes().load(std::string(gameplayScene(o.mode)));
        driver.step(1);  // the scene is built at the end of this frame
        driver.step(1);  // its first frame
    }

    SaveStore& store() { return engine.service<SaveStore>(); }
    HouseAdClient& house() { return *engine.service<AdSystem>().house(); }
    VehicleService& vehicles() { return engine.service<VehicleService>(); }
    GamePlayScript_* gp() { return GamePlayScript_::instance(engine).get(); }
    Player* player() { return Player::instance(engine).get(); }
    // Needs a living GamePlayScript_, as level() does: the pointer is not checked, so don't call
    // it once the results or menu scene has replaced the level.
    SceneObject bus() { return gp()->ActiveVehicle; }
    SceneObject find(const std::string& path) { return engine.find(path); }
    RigidBody* busBody() { return bus().getComponent<RigidBody>(); }
    bool busHeld() { return busBody()->kinematic(); }
    std::string level() { return "/Level" + std::to_string(gp()->LevelIndex); }
    bool shown(const std::string& path) { return find(path).alive() && find(path).shownInHierarchy(); }
    bool drivingCameraOn() {
        return engine.find("/CameraRig/Pivot/Cam").getComponent<Camera>()->enabled();
    }

    // Puts the bus onto a trigger of the played level and lets physics see it.
    void driveTo(glm::vec3 place) {
        // Lifted by 0.3 m, the height of the level's start point, because the places lie at ground
        // level: pickStop at z 40 puts the bus at (0, 0.3, 40).
        bus().setPosition(place + glm::vec3(0.0f, 0.3f, 0.0f));
        driver.step(3);
    }
    void driveAway() { driveTo(where::away); }

    // Reads the file afresh on each call and gives the event names in the order they were written;
    // blank lines are skipped.
    std::vector<std::string> events() const {
        std::istringstream in(readFile(dir / "events.jsonl"));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line)["event"]);
        return out;
    }
    int eventCount(const std::string& name) const {
        int n = 0;
        for (auto& e : events()) n += e == name;
        return n;
    }
    // Looks through the recent log, which the constructor clears just before the load, so lines
    // from loading the level are included.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : log::recent())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace cl::test
