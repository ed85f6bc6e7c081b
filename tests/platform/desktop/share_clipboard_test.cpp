// The menu's share button, clicked in the window: the text lands on the system's clipboard.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "frontend/Sharing.h"
#include "platform/core/Engine.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "services/EventConsent.h"
#include "setup/GameSetup.h"
#include "support/TempDir.h"

namespace cl {
namespace {

TEST(ShareClipboard, TheMenusShareButtonPutsTheTitleAndTextOnTheClipboard) {
    test::TempDir data;
    Engine engine;
    installGame(engine, GameSetupOptions{.dataDir = data.path(), .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                         .offline = true});
    engine.service<SaveStore>().WriteInt(kEventConsentKey, 2);  // answered on an earlier start
    WindowOptions w;
    w.width = 1280;
    w.height = 720;
    w.vsync = false;
    DesktopRunner runner(engine, w, data.path(), std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "sprites");
    ASSERT_TRUE(engine.scenes().load("Main_MenuScene"));
    runner.runFrames(3, 1 / 60.0f);
    engine.find("/DailyRewards/Window").setShown(false);  // the calendar that opens at every launch, closed
    runner.runFrames(1, 1 / 60.0f);
    SDL_SetClipboardText("something else");

    auto rect = engine.service<UiSystem>().rectOf(engine.find("/Canvas/MainMenuPanel/Share"));
    ASSERT_TRUE(rect);
    glm::vec2 p{rect->center().x, 720 - rect->center().y};  // the UI counts up from the bottom, the window down
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = static_cast<int>(p.x);
    e.button.y = static_cast<int>(p.y);
    SDL_PushEvent(&e);
    runner.runFrames(1, 1 / 60.0f);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    runner.runFrames(1, 1 / 60.0f);

    char* text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), std::string(kGameTitle) + "\n" + menuShareBody());
    SDL_free(text);
    EXPECT_TRUE(engine.find("/Canvas/ShareToast").shownInHierarchy());
}

}  // namespace
}  // namespace cl
