// A level played in a window from keys and the mouse in SDL's event queue, at uneven frame
// lengths, recorded as it goes and killed halfway: what it leaves replays headless to where it
// was cut, with its digests, and says where it ends.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include <glm/geometric.hpp>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/core/Log.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/save/SaveStore.h"
#include "players/Replay.h"
#include "setup/GameSetup.h"
#include "setup/ReplayRecording.h"
#include "state/GameManager.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include "SdlKeys.h"

namespace cl {
namespace {

void pushMouse(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The player: starts the engine, closes the help, drives on with the throttle held and the
// steering going from side to side, and tells the parent the frames played once a second.
[[noreturn]] void playUntilKilled(const std::filesystem::path& dataDir, int report) {
    try {
        log::setEcho(false);
        Engine engine;
        installGame(engine, GameSetupOptions{.dataDir = dataDir, .contentDir = COACHLINE_SOURCE_CONTENT_DIR,
                                             .offline = true, .recordReplays = true});
        GameManager::Instance(engine).SelectedMode_ = ModeSelected::OffroadWorld;
        engine.service<SaveStore>().WriteInt("LevelIndex", 1);
        engine.service<SaveStore>().WriteInt("IntroShow", 1);  // the first-time fly-over was seen before
        WindowOptions w;
        w.width = 480;
        w.height = 270;
        w.vsync = false;
        DesktopRunner runner(engine, w, dataDir, std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "sprites");
        if (!engine.scenes().load("Game_PlayScene")) _exit(2);
        for (int frame = 1; frame < 60 * 600; ++frame) {
            if (frame == 5) test::pushKey(SDLK_e, true);
            if (frame == 8) test::pushKey(SDLK_e, false);
            if (frame == 12) test::pushKey(SDLK_RETURN, true);
            if (frame == 14) test::pushKey(SDLK_RETURN, false);
            if (frame == 20) test::pushKey(SDLK_w, true);
            if (frame % 90 == 30) test::pushKey(SDLK_a, true), test::pushKey(SDLK_d, false);
            if (frame % 90 == 75) test::pushKey(SDLK_a, false), test::pushKey(SDLK_d, true);
            if (frame % 7 == 0) pushMouse(frame % 480, 100 + frame % 50);
            // Frames as a window gets them: not all of one length.
            runner.runFrames(1, frame % 3 == 0 ? 1.0f / 45.0f : 1.0f / 60.0f);
            if (frame % 60 == 0 && ::write(report, &frame, sizeof frame) != sizeof frame) _exit(4);
        }
    } catch (...) {
        _exit(5);
    }
    _exit(3);  // never killed
}

TEST(ReplayInAWindow, AGameKilledHalfwayLeavesARecordingThatReplaysToWhereItWasCut) {
    test::TempDir data;
    test::ChildProcess child = test::startChild([&](int report) { playUntilKilled(data.path(), report); });
    ASSERT_GE(child.pid, 0);
    int played = 0;
    while (played < 60 * 8) {
        pollfd p{child.reports, POLLIN, 0};
        if (::poll(&p, 1, 60000) != 1 || ::read(child.reports, &played, sizeof played) != sizeof played) break;
    }
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.reports);
    ASSERT_GE(played, 60 * 8) << "the game stopped before it was killed, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status));

    auto files = listReplays(replaysFolder(data.path()));
    ASSERT_EQ(files.size(), 1u);
    std::ostringstream out, err;
    int code = runReplayFile(files[0], COACHLINE_SOURCE_CONTENT_DIR, out, err);
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("ends early: the recording stops (the game did not close it)"), std::string::npos)
        << out.str();
    std::smatch m;
    std::string text = out.str();
    ASSERT_TRUE(std::regex_search(text, m, std::regex("matched ([0-9]+) digests, state [0-9a-f]+ after frame ([0-9]+)")))
        << text;
    EXPECT_GE(std::stoi(m[1]), 7) << "a digest a second, and all but the last half second kept";
    EXPECT_GE(std::stoi(m[2]), played - 30);
    EXPECT_NE(text.find("outcome=none"), std::string::npos) << "the level was still being played";

    // The keys reached the recording: played back, the bus has driven off its start.
    std::string why;
    auto recording = loadReplay(files[0], COACHLINE_SOURCE_CONTENT_DIR, why);
    ASSERT_TRUE(recording) << why;
    ReplaySession session(*recording, COACHLINE_SOURCE_CONTENT_DIR);
    session.begin();
    while (!session.player().done()) session.step();
    GamePlayScript_* gp = GamePlayScript_::instance(session.engine()).get();
    ASSERT_NE(gp, nullptr);
    glm::vec3 start = gp->levelList()[1].PlayerStartPoint.position();
    EXPECT_GT(glm::length(gp->ActiveVehicle.position() - start), 10.0f);
    EXPECT_FALSE(session.player().mismatch());
}

}  // namespace
}  // namespace cl
