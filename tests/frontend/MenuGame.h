#pragma once
// A headless game on the real splash and menu scenes of the game's own content folder, with a
// temporary data folder, network reachability chosen by the test, links caught instead of opened,
// and a stand-in for the off-road and parking scene that counts its loads.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/LevelSelectionScript_.h"
#include "frontend/MainMenuScript_.h"
#include "frontend/VehicleSelectionScript_.h"
#include "platform/ads/Ads.h"
#include "platform/audio/Audio.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceClock.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "services/EventConsent.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl::test {

namespace menu {
inline const char* panel = "/Canvas/MainMenuPanel";
inline const char* play = "/Canvas/MainMenuPanel/Play";
inline const char* coins = "/Canvas/MainMenuPanel/Coins/EarningTxt";
inline const char* exitDialog = "/Canvas/ExitDialog";
inline const char* fake = "/Canvas/FakeLoading";
inline const char* garage = "/Canvas/GaragePanel";
inline const char* controls = "/Canvas/GaragePanel/Controls";
inline const char* price = "/Canvas/GaragePanel/Controls/Price/Label";
inline const char* buy = "/Canvas/GaragePanel/Controls/Buy";
inline const char* select = "/Canvas/GaragePanel/Controls/Select";
inline const char* left = "/Canvas/GaragePanel/Controls/Left";
inline const char* right = "/Canvas/GaragePanel/Controls/Right";
inline const char* unlock = "/Canvas/GaragePanel/UnlockDialog";
inline const char* poor = "/Canvas/GaragePanel/NotEnoughCoins";
inline const char* modes = "/Canvas/ModePanel";
inline const char* levels = "/Canvas/LevelPanel";
inline const char* lockPanel = "/Canvas/LevelPanel/LockPanel";
inline const char* loading = "/Canvas/LevelPanel/LoadingPanel";
}  // namespace menu

struct MenuOptions {
    bool online = true;
    std::vector<std::pair<std::string, int>> ints{};  // saved before the scene loads
    std::vector<std::pair<std::string, std::string>> texts{};
    const char* scene = "Main_MenuScene";
    // The daily-rewards window opens by itself at every launch; tests of other screens put it
    // away (as the player would, without the first-run profile that closing it opens).
    bool calendar = false;
    // The device's wall clock from before the scene loads; unset: the machine's.
    std::optional<WallTime> clock{};
};

class MenuGame {
public:
    TempDir dir;
    Engine engine;
    HeadlessDriver driver{engine};
    int playLoads = 0;
    std::vector<std::vector<std::string>> opened;  // links: the opener's arguments

    explicit MenuGame(const MenuOptions& o = {}) {
        log::setEcho(false);
        installGame(engine, GameSetupOptions{.dataDir = dir.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR});
        engine.scenes().registerScene("Game_PlayScene", [this](Engine& e) { ++playLoads, e.createObject("Play"); });
        Device& d = engine.service<Device>();
        d.overrideReachability(o.online ? NetworkReachability::ViaLocalArea : NetworkReachability::NotReachable);
        d.setLauncher([this](const std::string&, const std::vector<std::string>& args) {
            opened.push_back(args);
            return true;
        });
        // The player answered the event-recording question on an earlier start (a test may say otherwise).
        store().WriteInt(kEventConsentKey, static_cast<int>(EventConsent::Allowed));
        if (o.clock) deviceClock(engine).set(*o.clock);
        for (const auto& [k, v] : o.ints) store().WriteInt(k, v);
        for (const auto& [k, v] : o.texts) store().WriteString(k, v);
        log::clearRecent();
        engine.scenes().load(o.scene);
        driver.step(1);  // built at the end of this frame
        driver.step(1);  // its first frame
        if (!o.calendar) setShownIfSet(find("/DailyRewards/Window"), false);
    }
    SaveStore& store() { return engine.service<SaveStore>(); }
    DeviceClock& clock() { return deviceClock(engine); }
    HouseAdClient& house() { return *engine.service<AdSystem>().house(); }
    const AdCounters& ads() { return house().counters(); }
    SceneObject find(const std::string& path) { return engine.find(path); }
    bool shown(const std::string& path) { return find(path).alive() && find(path).shownInHierarchy(); }
    std::string text(const std::string& path) {
        SceneObject o = find(path);
        auto* l = o.alive() ? o.getComponent<Label>() : nullptr;
        return l ? l->text : "(no label)";
    }
    float fill(const std::string& path) {
        SceneObject o = find(path);
        auto* i = o.alive() ? o.getComponent<Image>() : nullptr;
        return i ? i->fillAmount : -1.0f;
    }
    PressOutcome press(const std::string& path) { return engine.service<UiSystem>().press(path).outcome; }
    void key(Key k) {
        engine.input().setKey(k, true);
        driver.step(1);
        engine.input().setKey(k, false);
        driver.step(1);
    }
    VehicleSelectionScript_* garageScript() { return VehicleSelectionScript_::instance(engine).get(); }
    LevelSelectionScript_* levelScript() { return LevelSelectionScript_::instance(engine).get(); }
    std::vector<std::string> events() const {
        std::ifstream in(dir / "events.jsonl");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(nlohmann::json::parse(line)["event"]);
        return out;
    }

    // Play, and the garage's controls up once the camera is in.
    void openGarage() {
        EXPECT_EQ(press(menu::play), PressOutcome::Pressed);
        driver.runFor(5.0);
        ASSERT_TRUE(shown(menu::controls));
    }
    void openModes() {
        openGarage();
        EXPECT_EQ(press(menu::select), PressOutcome::Pressed);
        driver.runFor(1.1);
        ASSERT_TRUE(shown(menu::modes));
    }
    // The grid of a mode button (1 off-road, 2 parking, 3 city).
    void openLevels(const char* modeButton) {
        openModes();
        EXPECT_EQ(press(std::string(menu::modes) + "/" + modeButton), PressOutcome::Pressed);
        driver.runFor(1.6);
        ASSERT_TRUE(shown(menu::levels));
    }
};

}  // namespace cl::test
