// The game's window as a player meets it: a click arrives through the window's event queue.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "setup/GameSetup.h"
#include "support/TempDir.h"

#ifndef COACHLINE_TEST_FIXTURES_DIR
#error "COACHLINE_TEST_FIXTURES_DIR must name tests/fixtures"
#endif

namespace cl {
namespace {

struct DesktopFixture : ::testing::Test {
    test::TempDir data;
    Engine engine;
    std::unique_ptr<DesktopRunner> runner;

    void SetUp() override {
        installGame(engine, {data.path(), std::filesystem::path(COACHLINE_TEST_FIXTURES_DIR) / "desktop", true});
        WindowOptions w;
        w.width = 1280;
        w.height = 720;
        w.vsync = false;
        runner = std::make_unique<DesktopRunner>(engine, w, data.path());
        ASSERT_TRUE(engine.scenes().load("DesktopTest"));
        runner->runFrames(2, 1 / 60.0f);
    }

    // A left click as the window system would deliver it, in window coordinates (y down).
    void click(float x, float y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = SDL_PRESSED;
        e.button.x = static_cast<int>(x);
        e.button.y = static_cast<int>(y);
        SDL_PushEvent(&e);
        runner->runFrames(1, 1 / 60.0f);
        e.type = SDL_MOUSEBUTTONUP;
        e.button.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        runner->runFrames(1, 1 / 60.0f);
    }
};

TEST_F(DesktopFixture, AClickThroughTheEventQueueRunsTheButtonsBinding) {
    UiSystem& ui = engine.service<UiSystem>();
    SceneObject go = engine.find("/Canvas/Panel/Go");
    ASSERT_TRUE(go);
    auto rect = ui.rectOf(go);
    ASSERT_TRUE(rect);
    auto* label = engine.find("/Canvas/Panel/Go/Label").getComponent<Label>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Start");

    click(rect->x - 40, 720 - rect->center().y);  // beside the button: nothing
    EXPECT_EQ(label->text, "Start");
    click(rect->center().x, 720 - rect->center().y);
    EXPECT_EQ(label->text, "Pressed");
}

TEST_F(DesktopFixture, F12SavesAScreenshotIntoTheDataFolder) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    runner->runFrames(1, 1 / 60.0f);
    int pngs = 0;
    for (auto& f : std::filesystem::directory_iterator(data.path())) pngs += f.path().extension() == ".png";
    EXPECT_EQ(pngs, 1);
    EXPECT_TRUE(runner->lastScreenshotOk());
}

TEST_F(DesktopFixture, ClosingTheWindowAsksTheGameToQuit) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    runner->runFrames(1, 1 / 60.0f);
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
}  // namespace cl
