// `coachline replay FILE --window`: a recording watched in a window, with a timeline.
#include "app/ReplayWindow.h"

#include <SDL.h>
#include <imgui.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "level/GamePlayScript_.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/desktop/DesktopRunner.h"
#include "platform/desktop/MixerAudio.h"
#include "platform/replay/ReplayPlayer.h"
#include "players/Replay.h"

namespace cl::app {
namespace {

// Shared by the drawing and the mouse test, so that the strip that reacts to clicks has the height
// of the one drawn.
constexpr float kBarHeight = 34.0f;

// The screen the level was recorded on: its first frame says.
glm::ivec2 recordedScreen(const ReplayData& data) {
    // The first ScreenSize event ahead of the first frame counts, held to sane window sizes: 200
    // by 9000 becomes 320 by 4320. A recording without frames or without that event gets 1280 by
    // 720.
    if (!data.frames.empty())
        for (const ReplayEvent& e : data.frames.front().before)
            if (e.kind == ReplayEvent::Kind::Ui && e.ui == UiOp::ScreenSize)
                return {std::clamp(static_cast<int>(e.point.x), 320, 7680), std::clamp(static_cast<int>(e.point.y), 240, 4320)};
    return {1280, 720};
}

// Plays a recording in real time and seeks in it. It keeps references to the options and the
// recording, so both must outlive it.
class Viewer {
public:
    Viewer(const AppOptions& app, const ReplayData& data, double speed)
        : app_(app), data_(data), speed_(speed), screen_(recordedScreen(data)) {
        // Long frames count for at most a third of a second, the same cap that advance uses, so
        // the timeline and the playback agree: frames of 0.5 s and 0.1 s add up to about 0.43 s.
        for (const ReplayFrame& f : data.frames) total_ += std::min(f.seconds, 1.0f / 3.0f);
    }

    // A fresh game at `seconds` of play: a replay only runs forwards, so going back starts again.
    void openAt(double seconds) {
        // The old runner was built on the old session's engine, so it has to go before the session
        // is replaced on the next line.
        runner_.reset();
        session_ = std::make_unique<ReplaySession>(data_, app_.contentDir);
        WindowOptions w;
        w.width = screen_.x;
        w.height = screen_.y;
        w.title = "Coachline replay";
        runner_ = std::make_unique<DesktopRunner>(session_->engine(), w, app_.dataDir, app_.contentDir / "sprites");
        session_->engine().service<AudioSystem>().setBackend(makeMixerAudio());
        runner_->setViewerDrawing([this](int w, int h) { drawTimeline(w, h); });
        session_->begin();
        // Drawing is off while the session catches up to the wanted moment, so the frames on the
        // way are not shown.
        runner_->setDrawing(false);
        session_->playTo(seconds);
        runner_->setDrawing(true);
        // Time owed at the old position must not push the new one forward.
        owed_ = 0.0;
    }

    // Each pass runs the viewer until an event handler ends it. A seek comes back here through
    // seekTo_, and a run that ends without one closes the window.
    void run(double from) {
        openAt(from);
        while (true) {
            // Negative means no seek. onEvent returns false both for Escape and for a finished
            // drag, and this value is what tells them apart.
            seekTo_ = -1.0;
            runner_->runViewer([this](const void* e) { return onEvent(*static_cast<const SDL_Event*>(e)); },
                               [this](float dt) { advance(dt); });
            if (seekTo_ < 0.0) return;
            // Forwards, the same session just plays on: from 40 s to 55 s it runs 15 s more. Back
            // to 10 s, it falls through to openAt, which replays from the start.
            if (seekTo_ >= session_->secondsPlayed()) {
                runner_->setDrawing(false);
                session_->playTo(seekTo_);
                runner_->setDrawing(true);
                continue;
            }
            openAt(seekTo_);
        }
    }

private:
    // False ends the current run of the viewer; true keeps it going.
    bool onEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
                switch (e.key.keysym.scancode) {
                    case SDL_SCANCODE_ESCAPE: return false;
                    case SDL_SCANCODE_SPACE: paused_ = !paused_; break;
                    case SDL_SCANCODE_EQUALS:
                    // Speed moves by factors of two: from 1, six presses up reach the limit of 64,
                    // and four presses down reach 0.0625.
                    case SDL_SCANCODE_KP_PLUS: speed_ = std::min(64.0, speed_ * 2.0); break;
                    case SDL_SCANCODE_MINUS:
                    case SDL_SCANCODE_KP_MINUS: speed_ = std::max(0.0625, speed_ / 2.0); break;
                    case SDL_SCANCODE_C:
                        // The script can be absent, in which case the key does nothing.
                        if (GamePlayScript_* gp = GamePlayScript_::instance(session_->engine()).get())
                            gp->switchCameraFunction();
                        break;
                    case SDL_SCANCODE_F12:
                        // The counter belongs to the viewer and survives seeks, so two shots of
                        // the same paused frame still get different names; the third shot at frame
                        // 900 is screenshot-replay-3-900.png.
                        runner_->requestScreenshot(app_.dataDir /
                                                   str("screenshot-replay-", ++shots_, "-", session_->player().framesPlayed(), ".png"));
                        break;
                    default: break;
                }
                return true;
            case SDL_MOUSEBUTTONDOWN:
                // Only a left press on the bar starts a drag. Later motion is followed wherever
                // the pointer goes, and a plain click is a drag without motion.
                if (e.button.button == SDL_BUTTON_LEFT && onBar(e.button.y)) dragging_ = true;
                if (dragging_) dragAt_ = e.button.x;
                return true;
            case SDL_MOUSEMOTION:
                if (dragging_) dragAt_ = e.motion.x;
                return true;
            case SDL_MOUSEBUTTONUP:
                if (!dragging_ || e.button.button != SDL_BUTTON_LEFT) return true;
                dragging_ = false;
                seekTo_ = secondsAt(e.button.x);
                return false;  // the seek is made between runs of the viewer
            default: return true;
        }
    }

    bool onBar(int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(runner_->window().sdlWindow()), &w, &h);
        // SDL counts y downwards from the top, so in a window 720 high the bar starts at y 686.
        return y >= h - static_cast<int>(kBarHeight);
    }
    double secondsAt(int x) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(static_cast<SDL_Window*>(runner_->window().sdlWindow()), &w, &h);
        // The pointer may leave the window during a drag, hence the clamp, and the width is at
        // least 1 so that nothing is divided by zero. With 200 s in all, x 320 of 1280 gives 50 s.
        return std::clamp(static_cast<double>(x) / std::max(1, w), 0.0, 1.0) * total_;
    }

    void advance(float dt) {
        // No time is owed while paused or dragging, so playback does not jump when it resumes.
        if (paused_ || dragging_) return;
        // The cap is applied before the speed: after a stall of 1 s at speed 4, only 1 s of play
        // is owed, not 4.
        owed_ += std::min(dt, 0.25f) * speed_;
        ReplayPlayer& p = session_->player();
        // The limit keeps one call from holding up the window for long; whatever is left stays
        // owed for the next call.
        for (int n = 0; n < 2000 && !p.done(); ++n) {
            float next = std::min(data_.frames[p.framesPlayed()].seconds, 1.0f / 3.0f);
            // Recorded frames are stepped whole, never split. At half speed, with recorded and
            // window frames both 1/60 s, a step is due on about every second call.
            if (owed_ < next) break;
            owed_ -= next;
            session_->step();
        }
    }

    void drawTimeline(int width, int height) {
        ImDrawList* dl = ImGui::GetForegroundDrawList();
        float w = static_cast<float>(width), h = static_cast<float>(height);
        float top = h - kBarHeight;
        dl->AddRectFilled(ImVec2(0, top), ImVec2(w, h), IM_COL32(16, 20, 28, 220));
        double at = session_->secondsPlayed();
        // A recording with no play time has a total of 0, so the bar stays empty instead of
        // dividing by it.
        float shown = total_ > 0 ? static_cast<float>(std::clamp(at / total_, 0.0, 1.0)) : 0.0f;
        dl->AddRectFilled(ImVec2(0, top), ImVec2(w * shown, top + 6), IM_COL32(240, 180, 0, 255));
        // The line only previews the target; the seek itself waits for the button's release.
        if (dragging_) {
            int x = dragAt_;
            dl->AddLine(ImVec2(static_cast<float>(x), top), ImVec2(static_cast<float>(x), h), IM_COL32(255, 255, 255, 255), 2.0f);
        }
        ReplayPlayer& p = session_->player();
        char line[256];
        // The first that applies wins: a mismatch is reported even when the recording is also at
        // its end or paused.
        const char* state = p.mismatch() ? "the state differs from the recording"
                            : p.done()   ? (data_.complete ? "end of the recording" : "end of what was recorded")
                            : paused_    ? "paused"
                                         : "";
        std::snprintf(line, sizeof line, "%.1f / %.1f s   x%g   %s   Space pause  +/- speed  C camera  Esc close", at,
                      total_, speed_, state);
        dl->AddText(nullptr, 17.0f, ImVec2(10, top + 10), IM_COL32(235, 235, 235, 255), line);
    }

    const AppOptions& app_;
    const ReplayData& data_;
    double speed_;
    glm::ivec2 screen_;
    // owed_ is play time that has come due but is not stepped yet, in recorded seconds with the
    // speed already applied.
    double total_ = 0.0, owed_ = 0.0, seekTo_ = -1.0;
    bool paused_ = false, dragging_ = false;
    int dragAt_ = 0, shots_ = 0;
    // Members are destroyed in reverse order, so the runner goes before the session whose engine
    // it uses. Keep this order.
    std::unique_ptr<ReplaySession> session_;
    std::unique_ptr<DesktopRunner> runner_;
};

}  // namespace

void openReplayWindowBeside(const AppOptions& options, const std::filesystem::path& file) {
    // Our own program with our own recording's name as plain arguments: no shell in between.
    std::string self = "/proc/self/exe", content = options.contentDir.string(), name = file.string();
    // The entries point into the local strings above, which must live until posix_spawn returns.
    // --content belongs to the main program and stands ahead of the command; the null ends the
    // list.
    std::vector<char*> argv = {self.data(), const_cast<char*>("--content"), content.data(), const_cast<char*>("replay"),
                               name.data(), const_cast<char*>("--window"), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno. A failure is only
    // logged, and the game plays on.
    if (int e = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ))
        log::warn(str("replay: cannot open a window for ", name, ": ", std::strerror(e)));
    else
        log::info(str("replay: watching ", name));
    // Earlier viewers that have closed are reaped here, so none is left a zombie.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

int runReplayWindow(const AppOptions& options, const std::string& file, double speed, double fromSeconds) {
    std::string why;
    // Loaded before the display is looked for, so a refused file gives 2 even where no window
    // could open.
    auto data = loadReplay(file, options.contentDir, why);
    if (!data) {
        std::cerr << "coachline: " << why << '\n';
        return 2;
    }
    if (!Window::displayAvailable()) {
        std::cerr << "coachline: no display found (DISPLAY is not set); run it on a desktop or under xvfb-run\n";
        return 1;
    }
    // An exception while opening or playing ends as a message and exit code 1.
    try {
        Viewer viewer(options, *data, speed);
        viewer.run(fromSeconds);
    } catch (const std::exception& e) {
        std::cerr << "coachline: " << printable(e.what()) << '\n';
        return 1;
    }
    return 0;
}

}  // namespace cl::app
