#include "players/ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <ostream>
#include <sstream>

#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "platform/audio/Audio.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceClock.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiSystem.h"
#include "players/Replay.h"
#include "services/AnalyticsEvents.h"
#include "services/EventConsent.h"
#include "setup/GameSetup.h"
#include "setup/LevelChoice.h"
#include "setup/ReplayRecording.h"
#include "state/GameManager.h"
#include "state/ModeSelected.h"

namespace cl {
namespace {

// Hand-written scripts are a few KB; a file past this is not a script.
constexpr std::size_t kMaxScriptBytes = 4u << 20;

std::string inQuotes(std::string_view s) { return str("'", s, "'"); }

// The reason alone: the failure line already shows the command and its path.
std::string pressFailure(const PressResult& r) {
    // The prefix is cut only when the message starts with exactly this text; otherwise the message
    // is passed on whole.
    std::string prefix = str("press ", r.path, ": ");
    return r.message.rfind(prefix, 0) == 0 ? r.message.substr(prefix.size()) : r.message;
}

std::string floatText(double v) {
    char buf[32];
    // Nine significant digits are enough to tell any two different floats apart, so a failed
    // comparison does not print the same number twice.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

// --- running ----------------------------------------------------------------------------------

// What the game logged and sent since the runner started. The log sink may be called from the
// loader thread, hence the lock.
struct ScriptRunner::Watch {
    // Guards both lists below. It is not recursive, so code that holds it must not call the
    // methods of this struct or log anything.
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> events;

    // Searches for a part of a line, and the level prefix belongs to the line, so a script can
    // look for "error: " as well.
    bool logged(std::string_view text) {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Taken as a mark before an action and handed to errorsSince() afterwards; lines are only ever
    // appended, so the mark stays valid.
    std::size_t count() {
        std::lock_guard lock(mutex);
        return lines.size();
    }
    // ": first error; second error" for the error lines logged after the first `from`, or "".
    std::string errorsSince(std::size_t from) {
        std::lock_guard lock(mutex);
        std::string out;
        // The result is built to be appended to a sentence: the lines "error: a" and "error: b"
        // give ": a; b". The 7 is the length of the "error: " prefix that is cut off.
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind("error: ", 0) == 0) out += (out.empty() ? ": " : "; ") + lines[i].substr(7);
        return out;
    }
    // Unlike logged(), this compares the whole name.
    bool sent(std::string_view name) {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), name) != events.end();
    }
};

namespace {

// Passes every event on to the game's own client and remembers its name once it went out.
class RecordingAnalytics : public AnalyticsClient {
public:
    // The watch is held weakly, so a client that outlives the runner still forwards events but no
    // longer records them.
    RecordingAnalytics(std::shared_ptr<AnalyticsClient> inner, std::weak_ptr<ScriptRunner::Watch> watch)
        : inner_(std::move(inner)), watch_(std::move(watch)) {}
    void logEvent(std::string_view name) override;
    std::shared_ptr<AnalyticsClient> inner_;

private:
    std::weak_ptr<ScriptRunner::Watch> watch_;
};

}  // namespace

void RecordingAnalytics::logEvent(std::string_view name) {
    if (inner_) inner_->logEvent(name);  // a throw means it was not sent
    // The lock is taken only after the inner client has returned. Were it held during that call, a
    // client that logs would reach the log sink, which needs the same mutex, and the thread would
    // block itself.
    if (auto w = watch_.lock()) {
        std::lock_guard lock(w->mutex);
        w->events.emplace_back(name);
    }
}


ScriptRunner::ScriptRunner(Engine& engine)
    : engine_(engine),
      watch_(std::make_shared<Watch>()) {
    engine_.scenes().setWaitForPreparation(true);  // the same inputs give the same frames
    // The sink captures a weak pointer instead of the runner, so a log call that arrives while the
    // runner is going away finds either a live Watch or nothing.
    std::weak_ptr<Watch> weak = watch_;
    sink_ = log::addSink([weak](LogLevel level, std::string_view text) {
        auto w = weak.lock();
        if (!w) return;
        const char* prefix = level == LogLevel::Warn ? "warning: "
                             : level == LogLevel::Error ? "error: "
                             : level == LogLevel::Debug ? "debug: "
                                                        : "";
        std::lock_guard lock(w->mutex);
        w->lines.push_back(str(prefix, text));
    });
    // A game without an analytics system is accepted; no events are recorded then, and expect
    // event fails.
    if (AnalyticsSystem* a = engine_.services().find<AnalyticsSystem>()) {
        // The recorder stands in for the game's client while the runner lives.
        ownEvents_ = a->eventsShared();
        a->setEvents(std::make_shared<RecordingAnalytics>(ownEvents_, watch_));
    }
}

ScriptRunner::~ScriptRunner() {
    log::removeSink(sink_);
    if (AnalyticsSystem* a = engine_.services().find<AnalyticsSystem>(); a && ownEvents_)
        a->setEvents(ownEvents_);
    // A drive step holds the vehicle input until now; clearing it keeps the last throttle or
    // steering from lasting beyond the script. Input the script did not set is left alone.
    if (driving_)
        if (VehicleService* v = findVehicles(engine_)) v->input().clear();
}

// Stops early when the game asks to quit, without reporting it, so a wait can succeed after fewer
// frames than asked. A count of 0 plays nothing.
void ScriptRunner::frames(long n) {
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
        // The on-screen controls write the vehicle input every frame: the script's hold goes
        // in again before each one, so the fixed steps see it.
        if (driving_)
            if (VehicleService* v = findVehicles(engine_)) v->input() = held_;
        engine_.frame(kFrameSeconds);
    }
}

// Starts at step index first, which is 0 for a new script or the resumeAt of the part before. It
// ends at the first failure, at a restart or at the end of the steps.
ScriptResult ScriptRunner::run(const Script& script, std::size_t first) {
    ScriptResult result;
    std::error_code ec;
    // Relative replay paths are resolved against the script's folder. When the script's name is
    // not an existing file, the folder stays empty and such paths are left as written.
    scriptDir_ = std::filesystem::is_regular_file(script.file, ec) ? std::filesystem::path(script.file).parent_path()
                                                                   : std::filesystem::path();
    // One bad line keeps the whole script from running, so no step acts on the game before the
    // error is seen.
    if (!script.errors.empty()) {
        result.line = script.errors.front().line;
        result.message = str(script.file, ":", result.line, ": ", script.errors.front().message);
        return result;
    }
    for (std::size_t i = first; i < script.steps.size(); ++i) {
        const ScriptStep& step = script.steps[i];
        // Ends this part as passed and leaves the rest to the caller: a restart at index 4 sets
        // resumeAt to 5. As the last step it gives an index equal to the number of steps, and the
        // next run() passes without doing anything.
        if (step.op == ScriptOp::Restart) {
            ++result.linesRun;
            result.resumeAt = i + 1;
            break;
        }
        std::optional<std::string> failure;
        // An exception from the game counts as a failure of this step, so it is reported with the
        // line that caused it.
        try {
            failure = step.isCheck() ? check(step) : runStep(step);
        } catch (const std::exception& e) {
            failure = str("failed: ", e.what());
        }
        // A failing step is counted as run too, but not among the checks passed.
        ++result.linesRun;
        if (failure) {
            result.line = step.line;
            result.message = str(script.file, ":", step.line, ": ", step.source, ": ", *failure);
            return result;
        }
        if (step.isCheck()) ++result.checksPassed;
    }
    result.passed = true;
    return result;
}

// Returns nullopt on success and otherwise only the reason; run() puts the file, the line and the
// command in front of it.
std::optional<std::string> ScriptRunner::runStep(const ScriptStep& step) {
    switch (step.op) {
        case ScriptOp::Level: {
            // What the level screen offers: a level or mode the content lacks is refused here,
            // not left to a gameplay scene that cannot start.
            if (auto problem = checkLevelChoice(content(engine_), static_cast<ModeSelected>(step.slot), step.count))
                return problem;
            GameManager& gm = GameManager::Instance(engine_);
            gm.SelectedMode_ = static_cast<ModeSelected>(step.slot);
            SaveStore* store = engine_.services().find<SaveStore>();
            if (!store) return str("the game has no saved state");
            // Only the choice is stored, as a mode and a saved index under that mode's key. No
            // scene is loaded here; that takes a step of its own.
            store->WriteInt(gm.levelIndexKey(gm.SelectedMode_), static_cast<int32_t>(step.count));
            return std::nullopt;
        }
        case ScriptOp::Load: {
            if (!engine_.scenes().hasScene(step.path)) return str("no scene named ", inQuotes(step.path));
            // Marked before the load starts, so a failure message lists only errors logged from
            // here on, not older ones.
            std::size_t logged = watch_->count();
            auto op = engine_.scenes().loadAsync(step.path);
            // The time limit is turned into a number of frames, so it measures game time, not how
            // fast the machine is. With a limit of 30 s and frames of 0.02 s it would be 1500
            // frames.
            long limit = std::lround(kLoadTimeoutSeconds / kFrameSeconds);
            // One frame at a time, so the loop ends on the first frame after which the load is
            // done. Going through frames() also keeps a held drive input applied while loading.
            for (long i = 0; i < limit && !op->isDone() && !engine_.quitRequested(); ++i) frames(1);
            if (!op->isDone()) return str("the scene did not finish loading");
            // The reasons go into the message: the log may be in a folder that is gone afterwards.
            if (op->failed()) return str("the scene could not be loaded", watch_->errorsSince(logged));
            return std::nullopt;
        }
        case ScriptOp::Wait:
            // Rounded to the nearest whole frame, so a wait shorter than half a frame plays none.
            frames(std::lround(step.number / kFrameSeconds));
            return std::nullopt;
        case ScriptOp::Frames:
            frames(step.count);
            return std::nullopt;
        case ScriptOp::Press: {
            // The press itself plays no frame; whatever it sets going over time needs a wait or
            // frames step after it.
            PressResult r = engine_.service<UiSystem>().press(step.path);
            if (!r) return pressFailure(r);
            return std::nullopt;
        }
        case ScriptOp::Type: {
            PressResult r = engine_.service<UiSystem>().typeText(step.path, step.text);
            if (!r) return pressFailure(r);
            return std::nullopt;
        }
        case ScriptOp::KeyDown:
        case ScriptOp::KeyUp:
            // No release follows on its own: a key set down here is let go by a later key up step.
            engine_.input().setKey(step.key, step.op == ScriptOp::KeyDown);
            return std::nullopt;
        case ScriptOp::Drive:
            // The input is kept for frames() to apply again and is also written at once, so it is
            // in place before the next frame. Driving with zeros does not end the hold; it holds
            // zeros.
            held_ = step.drive;
            driving_ = true;
            if (VehicleService* v = findVehicles(engine_)) v->input() = held_;
            return std::nullopt;
        case ScriptOp::Slide: {
            // A slide works like a pointer, not like a direct write: the slider has to be shown,
            // on a canvas, inside the screen, uncovered and interactable, and each failure has its
            // own message. Only then is the value set.
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            Slider* s = o.getComponent<Slider>();
            if (!s) return str(step.path, " is not a slider");
            if (!o.shownInHierarchy() || !s->enabled()) return str(step.path, " is hidden");
            UiSystem& ui = engine_.service<UiSystem>();
            auto rect = ui.rectOf(o);
            if (!rect) return str(step.path, " is not on a shown canvas");
            // A finger on the track where the value lies: whatever is on top there takes it.
            float v = static_cast<float>(step.number);
            float range = s->maxValue - s->minValue;
            // The share of the way along the track: with a range of 0 to 10, the value 2.5 gives
            // 0.25. Values outside the range land on an end, and an empty range gives 0 instead of
            // a division by zero.
            float t = range != 0.0f ? std::clamp((v - s->minValue) / range, 0.0f, 1.0f) : 0.0f;
            // A reversed slider runs the other way, so 0.25 becomes 0.75.
            if (s->reversed()) t = 1.0f - t;
            glm::vec2 p = rect->center();
            // A track starting at 100 and 200 long puts 0.25 at 150. The point stays half a unit
            // inside both ends, so that an end value still falls on the track. The inner max keeps
            // the upper limit from dropping below the lower one on a track less than one unit
            // long, which std::clamp does not allow.
            if (s->vertical()) p.y = rect->y + std::clamp(t * rect->h, 0.5f, std::max(0.5f, rect->h - 0.5f));
            else p.x = rect->x + std::clamp(t * rect->w, 0.5f, std::max(0.5f, rect->w - 0.5f));
            glm::vec2 screen = ui.screenSize();
            if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y)
                return str(step.path, " is out of view at (", p.x, ", ", p.y, ")");
            SceneObject hit = ui.hitTest(p);
            SceneObject owner;
            // Climbs from the object hit to the nearest one with an enabled Selectable, itself
            // included. A hit on a part inside the slider therefore counts as the slider, while a
            // button lying on top becomes the owner and fails the step.
            for (SceneObject h = hit; h.alive() && !owner; h = h.parent())
                for (Selectable* sel : h.getComponents<Selectable>())
                    if (sel->enabled()) owner = h;
            if (!(owner == o)) {
                if (!hit) return str("nothing of ", step.path, " catches the pointer at (", p.x, ", ", p.y, ")");
                return str(step.path, " is covered by ", hit.path());
            }
            if (!s->isInteractable()) return str(step.path, " is not interactable");
            // The recording gets the value asked for and the object's own path, not the pointer
            // position worked out above.
            if (ReplayRecorder* rec = findReplayRecorder(engine_)) rec->noteSlide(o.path(), v);
            s->setValue(v);  // exactly the value asked for, as a drag would set it
            return std::nullopt;
        }
        case ScriptOp::Replay: return replay(step.path);
        case ScriptOp::Teleport: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            // Noted before the move, with the path the object reports instead of the one written
            // in the script.
            if (ReplayRecorder* rec = findReplayRecorder(engine_)) rec->noteTeleport(o.path(), step.position);
            o.setPosition(step.position);  // a rigid body follows its object
            return std::nullopt;
        }
        case ScriptOp::Consent:
            setEventConsent(engine_, step.slot == 1 ? EventConsent::Allowed : EventConsent::Refused);
            return std::nullopt;
        case ScriptOp::ClockSet:
        case ScriptOp::ClockAdvance: {
            DeviceClock& c = deviceClock(engine_);
            if (step.op == ScriptOp::ClockAdvance) {
                c.advance(step.number);
            } else {
                auto t = parseIso8601(step.text, c.now().offsetMinutes);  // no zone written: the clock's own
                // Tested again because the result is dereferenced below, and this call takes an
                // offset that the parser's check did not.
                if (!t) return str("bad date and time '", step.text, "'");
                c.set(*t);
            }
            // Called for both forms, and only after the clock has moved, so it works from the new
            // time.
            c.noteResume();
            return std::nullopt;
        }
        case ScriptOp::AdClose: {
            AdSystem* a = engine_.services().find<AdSystem>();
            // Without an ad system or a house client there is no overlay to close, which is
            // reported like an ad that is not showing.
            HouseAdClient* house = a ? a->house() : nullptr;
            if (!house || house->overlay() == AdOverlay::None) return str("no full-screen ad is showing");
            house->close();
            return std::nullopt;
        }
        // Checks and restart are handled in run() and do not come this way.
        default:
            return str("not a command");
    }
}

// A recording played on this game, which must not have started yet: the same frames and input,
// its digests checked; the script goes on from where the recording ends.
std::optional<std::string> ScriptRunner::replay(const std::string& file) {
    if (engine_.time().frameCount > 0 || !engine_.scenes().activeScene().empty())
        return str("a replay starts the game afresh: it must come before any frame is played");
    std::filesystem::path path = file;
    // With no script folder known, a relative path is left to the working directory.
    if (path.is_relative() && !scriptDir_.empty()) path = scriptDir_ / path;
    std::string why;
    auto data = loadReplay(path, content(engine_).dir(), why);
    if (!data) return why;
    // loadReplay() has already refused unknown modes, so the result is dereferenced directly.
    GameManager::Instance(engine_).SelectedMode_ = *parseModeName(data->header.mode);
    // The player steps the game itself instead of going through frames(), so the script's held
    // drive input is not written during the replay.
    ReplayPlayer player(engine_, *data);
    player.begin();
    while (!player.done()) player.step([this] { return levelDigest(engine_); });
    if (const auto& m = player.mismatch())
        return str("the state differs from the recording at frame ", m->frame, ", ", player.digestsMatched(),
                   " digests matched before it");
    // Stricter than the replay command, which exits with 0 here: in a script a recording that ends
    // early fails the step.
    if (!data->complete) return str("the recording ends early: ", data->ending);
    return std::nullopt;
}

// Looks at the game as it stands and plays no frames, so a script has to wait first for anything
// that takes time.
std::optional<std::string> ScriptRunner::check(const ScriptStep& step) {
    switch (step.op) {
        case ScriptOp::ExpectShown:
        case ScriptOp::ExpectHidden: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            bool wantShown = step.op == ScriptOp::ExpectShown;
            if (o.shownInHierarchy() == wantShown) return std::nullopt;
            // The object itself is switched on, so the cause lies further up; the message says so
            // because the path alone would mislead.
            if (wantShown && o.shownSelf()) return str("expected shown, found hidden (a parent is hidden)");
            return str("expected ", wantShown ? "shown" : "hidden", ", found ", wantShown ? "hidden" : "shown");
        }
        case ScriptOp::ExpectEnabled:
        case ScriptOp::ExpectDisabled: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            auto* widget = o.getComponent<Selectable>();
            if (!widget) return str(step.path, " has no button, toggle, slider or field");
            bool want = step.op == ScriptOp::ExpectEnabled;
            // Compares the widget's own flag, whereas a slide step asks isInteractable().
            if (widget->interactable == want) return std::nullopt;
            return str("expected ", want ? "enabled" : "disabled", ", found ", want ? "disabled" : "enabled");
        }
        case ScriptOp::ExpectText: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            Label* label = o.getComponent<Label>();
            if (!label) return str(step.path, " has no Label");
            if (label->text == step.text) return std::nullopt;
            return str("expected text ", inQuotes(step.text), ", found ", inQuotes(label->text));
        }
        case ScriptOp::ExpectKey: {
            SaveStore* store = engine_.services().find<SaveStore>();
            if (!store) return str("the game has no saved state");
            for (const SaveEntry& e : store->entries()) {
                if (e.key != step.path) continue;
                switch (e.type) {
                    case SaveType::Int: {
                        // The stored type decides how the expected text is read: against a saved
                        // whole number 2, the text 2.0 fails as not being a whole number.
                        auto want = parseScriptWhole(step.text);
                        if (!want) return str("expected ", inQuotes(step.text), ", found the whole number ", e.intValue);
                        if (*want == e.intValue) return std::nullopt;
                        return str("expected ", *want, ", found ", e.intValue);
                    }
                    case SaveType::Float: {
                        auto want = parseScriptNumber(step.text);
                        float found = e.floatValue;
                        if (!want) return str("expected ", inQuotes(step.text), ", found the number ", floatText(found));
                        // Compared as stored: the value written as a float, give or take its last digits.
                        float w = static_cast<float>(*want);
                        // The tolerance grows with the values: near 1000 a difference of about
                        // 0.01 passes. When one side is 0 the other must be 0 as well, since the
                        // allowed difference is always smaller than the value itself.
                        if (w == found || std::abs(w - found) <= 1e-5f * std::max(std::abs(w), std::abs(found)))
                            return std::nullopt;
                        return str("expected ", floatText(w), ", found ", floatText(found));
                    }
                    case SaveType::String:
                        if (e.stringValue == step.text) return std::nullopt;
                        return str("expected ", inQuotes(step.text), ", found ", inQuotes(e.stringValue));
                }
            }
            // Reached when no entry has the key. A missing entry therefore fails even when the
            // expected text is empty.
            return str("expected ", inQuotes(step.text), ", found no saved value");
        }
        case ScriptOp::ExpectScene: {
            const std::string& active = engine_.scenes().activeScene();
            if (active == step.path) return std::nullopt;
            return str("expected scene ", inQuotes(step.path), ", found ", active.empty() ? "none" : inQuotes(active));
        }
        case ScriptOp::ExpectLog:
            if (watch_->logged(step.text)) return std::nullopt;
            return str("no log line since the script started contains ", inQuotes(step.text));
        case ScriptOp::ExpectEvent: {
            if (watch_->sent(step.path)) return std::nullopt;
            // sent() has released the lock by now, so it can be taken again to list the events.
            std::lock_guard lock(watch_->mutex);
            std::string sent;
            for (const std::string& e : watch_->events) sent += (sent.empty() ? "" : ", ") + e;
            return str("no analytics event ", inQuotes(step.path), " was sent (sent: ", sent.empty() ? "none" : sent, ")");
        }
        case ScriptOp::ExpectVolume: {
            AudioSystem* audio = engine_.services().find<AudioSystem>();
            if (!audio) return str("the game has no sound");
            AudioGroup g = step.slot == 1 ? AudioGroup::Music : AudioGroup::Effects;
            float found = audio->heardGroupVolume(g);
            // A fixed tolerance is enough because the parser limits the expected volume to 0 to 1.
            if (std::abs(found - static_cast<float>(step.number)) <= 1e-4f) return std::nullopt;
            return str("expected ", step.slot == 1 ? "music" : "effects", " heard at ", floatText(step.number), ", found ",
                       floatText(found), audio->groupOn(g) ? "" : " (switched off)");
        }
        case ScriptOp::ExpectQuality: {
            int found = engine_.service<Device>().qualityLevel();
            if (found == step.count) return std::nullopt;
            return str("expected quality level ", step.count, ", found ", found);
        }
        case ScriptOp::ExpectControls: {
            VehicleService* v = findVehicles(engine_);
            if (!v) return str("the game has no vehicle package");
            bool wheel = v->controlScheme() == ControlScheme::SteeringWheel;
            // Both sides are true for the wheel, so equality covers both schemes.
            if (wheel == (step.slot == 1)) return std::nullopt;
            return str("expected the ", step.slot == 1 ? "wheel" : "touch buttons", ", found the ",
                       wheel ? "wheel" : "touch buttons");
        }
        case ScriptOp::ExpectAdsInterstitial:
        case ScriptOp::ExpectAdsRewarded:
        case ScriptOp::ExpectAdsBanner: {
            AdSystem* ads = engine_.services().find<AdSystem>();
            // The counters belong to the house client; with another client there is nothing to
            // compare, and the check fails instead of assuming 0.
            HouseAdClient* house = ads ? ads->house() : nullptr;
            if (!house) return str("the game's ad client keeps no counts");
            const AdCounters& c = house->counters();
            long found = step.op == ScriptOp::ExpectAdsInterstitial ? c.interstitialRequests
                         : step.op == ScriptOp::ExpectAdsRewarded   ? c.rewardedRequests
                                                                    : c.bannerShows[static_cast<std::size_t>(step.slot)];
            if (found == step.count) return std::nullopt;
            const char* what = step.op == ScriptOp::ExpectAdsInterstitial ? " interstitial requests"
                               : step.op == ScriptOp::ExpectAdsRewarded   ? " rewarded requests"
                                                                          : " banner requests";
            return str("expected ", step.count, what, ", found ", found);
        }
        case ScriptOp::ExpectRecorded: {
            // The lines of events.jsonl, as the data folder holds them now.
            AnalyticsSystem* a = engine_.services().find<AnalyticsSystem>();
            if (!a || a->eventsFile().empty()) return str("the game's analytics client writes no events file");
            // Read afresh for each check. A file that cannot be opened gives no lines, so
            // expecting 0 passes before the first event is written.
            std::ifstream in(a->eventsFile());
            long lines = 0;
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) ++lines;
            if (lines == step.count) return std::nullopt;
            return str("expected ", step.count, " recorded events, found ", lines);
        }
        case ScriptOp::ExpectShared: {
            const std::string& shared = engine_.service<Device>().lastShared();
            if (shared.find(step.text) != std::string::npos) return std::nullopt;
            return str("expected the shared text to contain ", inQuotes(step.text), ", found ",
                       shared.empty() ? std::string("nothing shared") : inQuotes(shared));
        }
        case ScriptOp::ExpectSound: {
            AudioSystem* audio = engine_.services().find<AudioSystem>();
            // No sound system counts as 0 starts, so expecting 0 passes there, while expect volume
            // fails without one.
            long found = audio ? audio->playCount(step.path) : 0;
            if (found == step.count) return std::nullopt;
            return str("expected ", inQuotes(step.path), " started ", step.count, " times, found ", found);
        }
        default:
            return str("not a check");
    }
}

// Returns 2 when the script cannot be read or parsed, 1 when a step fails or the saved state could
// not be written, and 0 otherwise.
int runScriptFile(const std::filesystem::path& file, const GameSetupOptions& options, std::ostream& out,
                  std::ostream& err) {
    std::string text;
    if (auto problem = readTextFile(file, kMaxScriptBytes, text)) {
        err << "coachline: cannot read script " << printable(file.string()) << ": " << *problem << '\n';
        return 2;
    }
    Script script = parseScript(text, file.string());
    // Names, lines and the game's texts are echoed: escaped, none of them can drive the terminal.
    if (!script.errors.empty()) {
        // Lists every bad line at once, and no game is set up for a script that has any.
        for (const ScriptError& e : script.errors)
            err << printable(str(script.file, ':', e.line, ": ", e.message)) << '\n';
        return 2;
    }
    ScriptResult result;
    std::string unsaved;  // why the last save failed, if it did
    // A clock the script set is the device's: it runs on across a restart of the game.
    std::optional<WallTime> deviceTime;
    // One game per launch: a `restart` ends this one and the script goes on in the next.
    for (std::size_t from = 0;;) {
        // Each pass gets a new engine with the same options, so between the parts only what those
        // options lead back to, such as saved data, and deviceTime carry over.
        Engine engine;
        installGame(engine, options);
        // Set before the runner exists, so the first step after a restart already sees the moved
        // clock.
        if (deviceTime) deviceClock(engine).set(*deviceTime);
        // Whatever this machine's network does, a script sees the same game every time.
        engine.service<Device>().overrideReachability(options.offline ? NetworkReachability::NotReachable
                                                                      : NetworkReachability::ViaLocalArea);
        ScriptResult part;
        {
            // The inner scope destroys the runner before shutdown(), while the services its
            // destructor looks up are still running.
            ScriptRunner runner(engine);
            part = runner.run(script, from);
        }
        // Read before the shutdown, and only when the clock was set; a clock the script never
        // touched is left alone in the next game too.
        if (const DeviceClock& clock = deviceClock(engine); clock.isSet()) deviceTime = clock.now();
        engine.shutdown();
        // Asked only after shutdown(), so that a write made while closing down is covered as well.
        if (SaveStore& store = engine.service<SaveStore>(); !store.allSaved())
            unsaved = "coachline: the saved state could not be written: " + store.lastSaveError();
        // The verdict and message are those of the latest part, while the counts add up: parts of
        // 5 and 7 lines give 12.
        result.passed = part.passed;
        result.line = part.line;
        result.message = part.message;
        result.linesRun += part.linesRun;
        result.checksPassed += part.checksPassed;
        // Goes on only after a part that passed, ended in a restart and left its state saved.
        // After a failed save the next game would start from data that lacks the latest changes.
        if (!part.passed || !part.resumeAt || !unsaved.empty()) break;
        from = *part.resumeAt;
    }
    if (!result.passed) {
        err << printable(result.message) << '\n';
        if (!unsaved.empty()) err << unsaved << '\n';
        return 1;
    }
    // Every step that ran has passed, but a lost save still makes the run fail.
    if (!unsaved.empty()) {
        err << unsaved << '\n';
        return 1;
    }
    out << "script: " << result.linesRun << " lines, " << result.checksPassed << " checks passed\n";
    return 0;
}

}  // namespace cl
