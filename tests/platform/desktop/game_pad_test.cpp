// A game pad plugged into the window as SDL's virtual joystick: its buttons and sticks reach the
// game as the window system's controller events, the way a real pad's do.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "level/GamePlayScript_.h"
#include "platform/ads/Ads.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// Two tests start the whole game offline in a small window and play it from a pad that SDL
// simulates. Button and axis values written to the pad reach the game only as frames are run, so
// the tests alternate between changing the pad, running frames and checking the scene. Game time
// moves in fixed steps of a thirtieth of a second, so 30 frames are one second. The first test
// drives a level, and the second walks the menus by steering the focus from button to button.
constexpr float kFrame = 1.0f / 30.0f;

class VirtualPad {
public:
    explicit VirtualPad(DesktopRunner& runner) : runner_(runner) {
        SDL_VirtualJoystickDesc d{};
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        d.name = "Test pad";
        index_ = SDL_JoystickAttachVirtualEx(&d);
        joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    }
    ~VirtualPad() { unplug(); }
    bool plugged() const { return joystick_ != nullptr; }

    void set(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
    // -1..1 for the sticks, 0..1 for the triggers.
    void axis(SDL_GameControllerAxis a, float v) {
        // Rounded to the nearest step: 0.1 becomes 3277 and -0.5 becomes -16384. The value stays
        // on the axis until it is set again.
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));
    }
    // The frames between press and release matter: without them the release would overwrite the
    // press before SDL had read it. The last two let the release arrive, so a following tap counts
    // as a new press.
    void tap(SDL_GameControllerButton b) {
        set(b, true);
        runner_.runFrames(2, kFrame);
        set(b, false);
        runner_.runFrames(2, kFrame);
    }
    // May be called twice: a test can unplug early, and the destructor then finds a null handle
    // and does nothing.
    void unplug() {
        if (!joystick_) return;
        SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
        joystick_ = nullptr;
    }

private:
    // Must outlive the pad, so the tests declare the game first.
    DesktopRunner& runner_;
    int index_ = -1;
    // Null when attaching or opening failed, or after unplug(). set() and axis() do not check it,
    // so tests assert plugged() first.
    SDL_Joystick* joystick_ = nullptr;
};

// The order of the members matters: they are destroyed from the last up, so the runner goes before
// the engine it refers to, and the data folder goes last.
struct PadGame {
    test::TempDir data;
    Engine engine;
    std::unique_ptr<DesktopRunner> runner;

    PadGame() {
        installGame(engine, GameSetupOptions{.dataDir = data.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                             .offline = true});
        WindowOptions w;
        w.width = 640;
        w.height = 360;
        // The frame length is passed in, so waiting for the display would only slow the test.
        w.vsync = false;
        runner = std::make_unique<DesktopRunner>(engine, w, data.path(),
                                                 std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "sprites");
    }
    bool shown(const char* path) { return engine.find(path).shownInHierarchy(); }
    void frames(int n) { runner->runFrames(n, kFrame); }
};

TEST(GamePad, DrivesTheBusSoundsTheHornWhileHeldPausesAndPausesWhenUnplugged) {
    PadGame g;
    // The mode and the saved values are set before the scene loads, so that it starts with them.
    // Level index 0 is level 1.
    GameManager::Instance(g.engine).SelectedMode_ = ModeSelected::OffroadWorld;
    g.engine.service<SaveStore>().WriteInt("LevelIndex", 0);
    g.engine.service<SaveStore>().WriteInt("IntroShow", 1);  // the first-time fly-over was seen before
    ASSERT_TRUE(g.engine.scenes().load("Game_PlayScene"));
    g.frames(3);
    GamePlayScript_* gp = GamePlayScript_::instance(g.engine).get();
    ASSERT_TRUE(gp && gp->levelStarted());
    auto* vc = gp->ActiveVehicle.getComponent<VehicleController>();
    ASSERT_NE(vc, nullptr);

    VirtualPad pad(*g.runner);
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    g.frames(2);
    ASSERT_TRUE(g.engine.input().padConnected());

    pad.tap(SDL_CONTROLLER_BUTTON_Y);
    EXPECT_TRUE(vc->isEngineRunning()) << "Y starts the engine";
    // Checked first, since finding the panel hidden after A would prove nothing had it never been
    // shown.
    ASSERT_TRUE(g.shown("/Canvas/DemoPanel"));
    pad.tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(g.shown("/Canvas/DemoPanel")) << "A is the driving help's OK";

    // The right trigger is the throttle; a stick inside its dead zone steers nothing.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.1f);
    g.frames(60);
    EXPECT_GT(vc->speedKmh(), 5.0f);
    // Exactly zero: the dead zone drops the stick's 0.1 altogether. The trigger stays pulled
    // through the steering checks below.
    EXPECT_EQ(vc->steerInput(), 0.0f);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    g.frames(3);
    EXPECT_GT(vc->steerInput(), 0.95f) << "the stick at its edge is full lock";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -0.5f);
    g.frames(3);
    EXPECT_LT(vc->steerInput(), -0.1f);
    EXPECT_GT(vc->steerInput(), -0.5f) << "half the stick is less than half the lock";
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 1.0f);
    // Read before a frame has run with the new axes, so it is the speed at which braking begins.
    float fast = vc->speedKmh();
    g.frames(30);
    EXPECT_LT(vc->speedKmh(), fast) << "the left trigger brakes";
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);

    // The horn sounds while X is held, and stops when it is let go.
    ASSERT_TRUE(gp->HornSound);
    // Held with set(), because tap() would let go after two frames.
    pad.set(SDL_CONTROLLER_BUTTON_X, true);
    g.frames(10);
    EXPECT_TRUE(gp->HornSound->isPlaying());
    pad.set(SDL_CONTROLLER_BUTTON_X, false);
    g.frames(2);
    EXPECT_FALSE(gp->HornSound->isPlaying());

    // Start pauses; B closes the advertisement that comes over the pause, and then resumes.
    pad.tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_TRUE(g.shown("/Canvas/pauseDialog"));
    // About 2.3 s of game time: the advertisement comes some time after the pause dialog.
    g.frames(70);
    HouseAdClient* house = g.engine.service<AdSystem>().house();
    ASSERT_NE(house, nullptr);
    EXPECT_NE(house->overlay(), AdOverlay::None);
    pad.tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(house->overlay(), AdOverlay::None);
    EXPECT_TRUE(g.shown("/Canvas/pauseDialog")) << "B closed the advertisement only";
    pad.tap(SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(g.shown("/Canvas/pauseDialog")) << "Start resumes";
    g.frames(5);

    // Pulled out while driving: the level pauses, as its pause button does.
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    g.frames(5);
    // The trigger is still fully pulled here, so the zero read below must come from the unplugging
    // and not from a release.
    pad.unplug();
    g.frames(3);
    EXPECT_FALSE(g.engine.input().padConnected());
    EXPECT_TRUE(g.shown("/Canvas/pauseDialog"));
    EXPECT_EQ(g.engine.input().padAxis(PadAxis::TriggerRight), 0.0f) << "nothing stays held from a pad that went";
}

// The d-pad moves the focus towards a button; A presses the one that has it.
bool padTo(PadGame& g, VirtualPad& pad, const char* path) {
    UiSystem& ui = g.engine.service<UiSystem>();
    SceneObject target = g.engine.find(path);
    // As a player would, wait for the screen to offer it.
    for (int i = 0; i < 30 * 4 && !ui.canPress(target); ++i) g.frames(1);
    std::vector<SceneObject> visited;
    // The focus is checked before each move, so at most 15 moves can lead to the press.
    for (int step = 0; step < 16; ++step) {
        SceneObject at = ui.padFocus();
        if (at == target) {
            // With COACHLINE_TEST_SHOTS set to a folder, each chosen button is pictured with its focus.
            if (const char* dir = std::getenv("COACHLINE_TEST_SHOTS"); dir && *dir) {
                std::string name = std::string("pad-") + std::filesystem::path(path).filename().string() + ".png";
                // Asked for before A is tapped, while the button still has the focus.
                g.runner->requestScreenshot(std::filesystem::path(dir) / name);
                g.frames(1);
            }
            pad.tap(SDL_CONTROLLER_BUTTON_A);
            return true;
        }
        std::optional<UiRect> to = ui.rectOf(target), from = at.alive() ? ui.rectOf(at) : std::nullopt;
        if (!to) {
            // The target has no rectangle to steer for; the message from press() goes into the
            // failure.
            ADD_FAILURE() << path << ": " << ui.press(target).message;
            return false;
        }
        // Screen y grows upwards. With nothing focused the direction is (0, 1), so the first tap
        // is up.
        glm::vec2 d = from ? to->center() - from->center() : glm::vec2(0, 1);
        // The way it lies most; from a button seen before, the other way, as a player would try.
        bool seen = std::find(visited.begin(), visited.end(), at) != visited.end();
        // Added after the search above, or a button would count as seen on its first visit.
        visited.push_back(at);
        // For d = (120, -40) the first visit goes right; a second visit to the same button flips
        // the choice and goes down. With either part zero there is no flip, as that axis leads no
        // nearer.
        bool across = (std::abs(d.x) > std::abs(d.y)) != (seen && d.x != 0.0f && d.y != 0.0f);
        SDL_GameControllerButton b = across
                                         ? (d.x > 0 ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT)
                                         : (d.y > 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        pad.tap(b);
    }
    ADD_FAILURE() << "the d-pad never reached " << path << " (can press: " << ui.canPress(target) << ")" << " (focus on "
                  << (ui.padFocus().alive() ? ui.padFocus().path() : std::string("nothing")) << ")";
    return false;
}

// The screens come one after another, so a failed step ends the test at once. padTo() waits up to
// 4 s for its button; the longer changes of screen get frames of their own.
TEST(GamePad, WalksTheMenusToALevelWithTheDpadAndA) {
    PadGame g;
    ASSERT_TRUE(g.engine.scenes().load("Main_MenuScene"));
    g.frames(10);
    VirtualPad pad(*g.runner);
    ASSERT_TRUE(pad.plugged()) << SDL_GetError();
    g.frames(2);
    ASSERT_TRUE(padTo(g, pad, "/ConsentCanvas/ConsentDialog/Card/Allow"));
    ASSERT_TRUE(padTo(g, pad, "/DailyRewards/Window/Card/X"));
    ASSERT_TRUE(padTo(g, pad, "/Canvas/AvatarPanel/Card/Close"));
    ASSERT_TRUE(padTo(g, pad, "/Canvas/MainMenuPanel/Play"));
    g.frames(30 * 5);
    ASSERT_TRUE(g.shown("/Canvas/GaragePanel/Controls"));
    ASSERT_TRUE(padTo(g, pad, "/Canvas/GaragePanel/Controls/Select"));
    g.frames(40);
    ASSERT_TRUE(g.shown("/Canvas/ModePanel"));
    ASSERT_TRUE(padTo(g, pad, "/Canvas/ModePanel/OffroadMode"));
    g.frames(50);
    ASSERT_TRUE(g.shown("/Canvas/LevelPanel/OffroadGrid"));
    ASSERT_TRUE(padTo(g, pad, "/Canvas/LevelPanel/OffroadGrid/Level1"));
    // Up to 8 s of game time for the level to load, ending as soon as its scene is active.
    for (int i = 0; i < 30 * 8 && g.engine.scenes().activeScene() != "Game_PlayScene"; ++i) g.frames(1);
    EXPECT_EQ(g.engine.scenes().activeScene(), "Game_PlayScene");
}

}  // namespace
}  // namespace cl
