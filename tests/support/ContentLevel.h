#pragma once
// A level of the game's own content, loaded headless in a fresh data folder and started, for tests
// that look at what the player sees and does there.

#include <string>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {

class ContentLevel {
public:
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    bool started = false;

    ContentLevel(ModeSelected mode, int level, int bus = 0) {
        log::setEcho(false);
        installGame(engine,
                    GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR, .offline = true});
        SaveStore& s = store();
        GameManager& gm = GameManager::Instance(engine);
        gm.SelectedMode_ = mode;
        s.WriteInt(gm.levelIndexKey(mode), level);
        s.WriteInt("Vehicle", bus);
        s.WriteInt("Demo", 1);  // the driving help was seen before
        s.WriteInt("IntroShow", 1);  // and so were the first-time intros
        s.WriteInt("IntroShowCity", 1);
        started = engine.scenes().load(std::string(gameplayScene(mode))) &&
                  driver.runUntil([&] { return GamePlayScript_::instance(engine) && GamePlayScript_::instance(engine)->levelStarted(); },
                                  3.0);
        driver.step(2);
    }

    SaveStore& store() { return engine.service<SaveStore>(); }
    GamePlayScript_& gp() { return *GamePlayScript_::instance(engine).get(); }
    SceneObject bus() { return gp().ActiveVehicle; }
    SceneObject find(const std::string& path) { return engine.find(path); }
};

}  // namespace cl::test
