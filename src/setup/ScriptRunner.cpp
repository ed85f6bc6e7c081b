/*
 * Plays a text script against the game and reports the first thing that goes wrong. parseScript()
 * turns each line into a ScriptStep or an error; ScriptRunner::run() refuses a script with errors,
 * then sends each step to runStep(), which acts, or to check(), which compares. Game time passes
 * only in frames(), in fixed steps, so a check sees the state left by the steps before it. While a
 * runner lives, its Watch collects log lines and analytics events for the checks, and the
 * destructor undoes the hooks. runScriptFile() wraps this in an engine of its own and maps the
 * outcome to an exit code.
 */
#include "setup/ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <ostream>
#include <sstream>

#include "platform/ads/Ads.h"
#include "platform/analytics/Analytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/UiSystem.h"
#include "services/AnalyticsEvents.h"
#include "setup/GameSetup.h"
#include "state/GameManager.h"
#include "state/ModeSelected.h"

namespace cl {
namespace {

// Longer than any sensible scripted run: a typo such as `wait 6000` must not hang CI for days.
constexpr double kMaxWaitSeconds = 3600.0;
// A separate bound for the frames command, which counts engine frames and not seconds; a larger
// number is refused, not cut down.
constexpr long kMaxFrames = 216000;

// The carriage return counts as a blank, so scripts with Windows line ends parse the same way.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads a line word by word; a word in double quotes may hold spaces (an object named "Bus 2").
class Words {
public:
    // Keeps only a view: the text behind the line must outlive this object.
    explicit Words(std::string_view line) : line_(line) {}

    // nullopt means the line is used up, while a pair of quotes with nothing between them is a
    // word of its own, an empty one.
    std::optional<std::string> next() {
        skip();
        if (pos_ >= line_.size()) return std::nullopt;
        std::string out;
        if (line_[pos_] == '"') {
            std::size_t end = line_.find('"', pos_ + 1);
            // Without a closing quote the character is an ordinary one: "Bus 2 with only the first
            // quote gives the two words "Bus and 2.
            if (end != std::string_view::npos) {
                out = std::string(line_.substr(pos_ + 1, end - pos_ - 1));
                pos_ = end + 1;
                return out;
            }
        }
        while (pos_ < line_.size() && !isBlank(line_[pos_])) out += line_[pos_++];
        return out;
    }
    // Everything after the words read so far, without the blanks around it.
    std::string rest() {
        // Quotes get no special treatment here: they stay in the text, as do blanks between words.
        skip();
        std::string_view r = line_.substr(std::min(pos_, line_.size()));
        while (!r.empty() && isBlank(r.back())) r.remove_suffix(1);
        pos_ = line_.size();
        return std::string(r);
    }
    bool done() {
        skip();
        return pos_ >= line_.size();
    }

private:
    void skip() {
        while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
    }
    std::string_view line_;
    std::size_t pos_ = 0;
};

// Accepts a whole string that is one finite number: "1.5x", "inf" and an empty string give
// nullopt. from_chars ignores the locale, so the decimal sign is a point on every machine.
std::optional<double> parseNumber(const std::string& s) {
    double v = 0.0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars does not take a leading plus sign, so it is stepped over here.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Stricter than parseNumber(): "+5" and "5.0" are refused, and so is a number too large for long.
std::optional<long> parseWhole(const std::string& s) {
    long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// Parses one command line into step; the error message otherwise.
std::optional<std::string> parseLine(std::string_view line, ScriptStep& step) {
    Words w(line);
    // The dereference relies on parseScript() having skipped blank lines, so there is at least one
    // word.
    std::string command = *w.next();
    std::vector<std::string> args;
    // Reads exactly n words, then insists the line ends there.
    auto words = [&](std::size_t n, const char* usage) -> std::optional<std::string> {
        // Only takes words and leaves the rest of the line unread, which lets type and expect text
        // fetch their tail with rest(). Commands without such a tail call end() afterwards.
        for (std::size_t i = 0; i < n; ++i) {
            auto word = w.next();
            if (!word) return str("too few arguments: ", usage);
            args.push_back(*word);
        }
        return std::nullopt;
    };
    auto end = [&](const char* usage) -> std::optional<std::string> {
        if (!w.done()) return str("too many arguments: ", usage);
        return std::nullopt;
    };
    // Both bounds are allowed values, and out is written only on success. The message repeats the
    // number as the script spelled it.
    auto number = [&](const std::string& s, const char* what, double lo, double hi, double& out)
        -> std::optional<std::string> {
        auto v = parseNumber(s);
        if (!v) return str("bad number for ", what, ": '", s, "'");
        if (*v < lo || *v > hi) return str(what, " ", s, " is outside ", lo, "..", hi);
        out = *v;
        return std::nullopt;
    };
    auto whole = [&](const std::string& s, const char* what, long lo, long hi, long& out)
        -> std::optional<std::string> {
        auto v = parseWhole(s);
        if (!v) return str("bad number for ", what, ": '", s, "' (a whole number)");
        if (*v < lo || *v > hi) return str(what, " ", s, " is outside ", lo, "..", hi);
        out = *v;
        return std::nullopt;
    };
// Leaves parseLine() with the first error found. The variable lives inside the if, so several uses
// in one block do not clash, and no semicolon is needed after a use.
#define CL_TRY(expr)                       \
    if (auto e_ = (expr)) return e_;

    if (command == "level") {
        const char* u = "level offroad|parking|city INDEX";
        CL_TRY(words(2, u)) CL_TRY(end(u))
        step.op = ScriptOp::Level;
        auto mode = parseModeName(args[0]);
        if (!mode) return str("unknown mode '", args[0], "' (offroad, parking or city)");
        // The mode travels in slot and the index in count: "level parking 3" stores Parking's enum
        // value and 3. Whether the content has that level is not checked here.
        step.slot = static_cast<int>(*mode);
        CL_TRY(whole(args[1], "level index", 0, 999, step.count))
    } else if (command == "load") {
        const char* u = "load SCENE";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Load;
        step.path = args[0];
    } else if (command == "wait") {
        const char* u = "wait SECONDS";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Wait;
        // The limit is in game seconds; runStep() turns them into frames.
        CL_TRY(number(args[0], "seconds", 0.0, kMaxWaitSeconds, step.number))
    } else if (command == "frames") {
        const char* u = "frames N";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Frames;
        CL_TRY(whole(args[0], "frames", 0, kMaxFrames, step.count))
    } else if (command == "press") {
        const char* u = "press PATH";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Press;
        step.path = args[0];
    } else if (command == "key") {
        const char* u = "key down|up KEY";
        CL_TRY(words(2, u)) CL_TRY(end(u))
        if (args[0] == "down") step.op = ScriptOp::KeyDown;
        else if (args[0] == "up") step.op = ScriptOp::KeyUp;
        else return str("key: '", args[0], "' is neither down nor up");
        // Key names are resolved while parsing, so a misspelt key stops the script before anything
        // runs.
        auto k = parseKey(args[1]);
        if (!k) return str("unknown key '", args[1], "'");
        step.key = *k;
    } else if (command == "drive") {
        const char* u = "drive THROTTLE STEER BRAKE";
        CL_TRY(words(3, u)) CL_TRY(end(u))
        step.op = ScriptOp::Drive;
        // The values are range-checked as doubles and narrowed to float only afterwards.
        double t = 0, s = 0, b = 0;
        CL_TRY(number(args[0], "throttle", 0.0, 1.0, t))
        CL_TRY(number(args[1], "steer", -1.0, 1.0, s))
        CL_TRY(number(args[2], "brake", 0.0, 1.0, b))
        step.drive.throttle = static_cast<float>(t);
        step.drive.steer = static_cast<float>(s);
        step.drive.brake = static_cast<float>(b);
    } else if (command == "slide") {
        const char* u = "slide PATH VALUE";
        CL_TRY(words(2, u)) CL_TRY(end(u))
        step.op = ScriptOp::Slide;
        step.path = args[0];
        // The slider's own limits are not known until the scene is there, so this only keeps the
        // value within what a float can hold.
        CL_TRY(number(args[1], "value", -1e30, 1e30, step.number))
    } else if (command == "type") {
        CL_TRY(words(1, "type PATH TEXT"))
        step.op = ScriptOp::Type;
        step.path = args[0];
        // The tail may be empty, which asks for an empty text to be typed. Quotes around it would
        // be typed too.
        step.text = w.rest();
    } else if (command == "teleport") {
        const char* u = "teleport PATH X Y Z";
        CL_TRY(words(4, u)) CL_TRY(end(u))
        step.op = ScriptOp::Teleport;
        step.path = args[0];
        double c[3];
        const char* names[3] = {"x", "y", "z"};
        // The macro's if statement is the whole loop body; the first bad coordinate leaves
        // parseLine() and names its axis.
        for (int i = 0; i < 3; ++i) CL_TRY(number(args[1 + i], names[i], -1e7, 1e7, c[i]))
        step.position = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    } else if (command == "expect") {
        auto what = w.next();
        if (!what) return std::string("too few arguments: expect shown|hidden|text|key|scene|log|event|ads ...");
        if (*what == "shown" || *what == "hidden") {
            const char* u = "expect shown|hidden PATH";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = *what == "shown" ? ScriptOp::ExpectShown : ScriptOp::ExpectHidden;
            step.path = args[0];
        } else if (*what == "text") {
            CL_TRY(words(1, "expect text PATH TEXT"))
            step.op = ScriptOp::ExpectText;
            step.path = args[0];
            // An empty tail is valid and expects a label without text.
            step.text = w.rest();
        } else if (*what == "key") {
            CL_TRY(words(1, "expect key KEY VALUE"))
            step.op = ScriptOp::ExpectKey;
            step.path = args[0];
            step.text = w.rest();
        } else if (*what == "scene") {
            const char* u = "expect scene NAME";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectScene;
            step.path = args[0];
        } else if (*what == "log") {
            step.op = ScriptOp::ExpectLog;
            step.text = w.rest();
            // An empty text would be found in any log line, so the check would prove nothing.
            if (step.text.empty()) return std::string("too few arguments: expect log TEXT");
        } else if (*what == "event") {
            const char* u = "expect event NAME";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectEvent;
            step.path = args[0];
        } else if (*what == "ads") {
            // The kind is read on its own and not put into args, so args[0] below is the count for
            // interstitial and rewarded, but the slot for banner: "expect ads banner 0 2" means
            // slot 0, count 2.
            auto kind = w.next();
            const char* u = "expect ads interstitial|rewarded COUNT, or expect ads banner SLOT COUNT";
            if (!kind) return str("too few arguments: ", u);
            if (*kind == "interstitial" || *kind == "rewarded") {
                CL_TRY(words(1, u)) CL_TRY(end(u))
                step.op = *kind == "interstitial" ? ScriptOp::ExpectAdsInterstitial : ScriptOp::ExpectAdsRewarded;
                CL_TRY(whole(args[0], "count", 0, 1000000000, step.count))
            } else if (*kind == "banner") {
                CL_TRY(words(2, u)) CL_TRY(end(u))
                step.op = ScriptOp::ExpectAdsBanner;
                long slot = 0;
                // check() uses the slot as an index into the banner counts, so it has to be in
                // range before the step is accepted.
                CL_TRY(whole(args[0], "banner slot", 0, kBannerSlots - 1, slot))
                step.slot = static_cast<int>(slot);
                CL_TRY(whole(args[1], "count", 0, 1000000000, step.count))
            } else {
                return str("unknown ad kind '", *kind, "' (interstitial, rewarded or banner)");
            }
        } else {
            return str("unknown check 'expect ", *what, "' (shown, hidden, text, key, scene, log, event or ads)");
        }
    } else {
        return str("unknown command '", command, "'");
    }
#undef CL_TRY
    return std::nullopt;
}

std::string inQuotes(std::string_view s) { return str("'", s, "'"); }

// The reason alone: the failure line already shows the command and its path.
std::string pressFailure(const PressResult& r) {
    // "press Menu/Play: is hidden" becomes "is hidden"; a message that does not start that way is
    // passed on unchanged.
    std::string prefix = str("press ", r.path, ": ");
    return r.message.rfind(prefix, 0) == 0 ? r.message.substr(prefix.size()) : r.message;
}

std::string floatText(double v) {
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart, so expected and found never
    // look alike when they differ: 0.1f prints as 0.100000001.
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

}  // namespace

int Script::checks() const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const ScriptStep& s) { return s.isCheck(); }));
}

// Reads the whole text even after a bad line, so errors holds every line that failed and steps
// holds the good ones in order. Callers have to look at errors before using steps.
Script parseScript(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    // Some editors start a text file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Without a further newline pos moves past the end, which stops the loop after the last
        // line. A text ending in a newline yields one more, empty line, which is skipped below.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        // Only a # at the start of a line makes a comment; later in the line it belongs to the
        // command, as in a typed text. Skipped lines still count, so lineNo matches an editor's.
        if (first == line.size() || line[first] == '#') continue;
        ScriptStep step;
        step.line = lineNo;
        // Kept trimmed for the failure message, which shows the command as written.
        step.source = std::string(Words(line).rest());
        if (auto error = parseLine(line, step)) {
            script.errors.push_back({lineNo, *error});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

// --- running ----------------------------------------------------------------------------------

// What the game logged and sent since the runner started. The log sink may be called from the
// loader thread, hence the lock.
struct ScriptRunner::Watch {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::vector<std::string> events;

    // Matches any part of a line, including the level prefix the sink puts in front, so a script
    // can ask for "error: " alone.
    bool logged(std::string_view text) {
        std::lock_guard lock(mutex);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // Unlike logged(), this wants the whole event name.
    bool sent(std::string_view name) {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), name) != events.end();
    }
};

namespace {

// Passes every event on to the game's own client and remembers its name once it went out.
class RecordingAnalytics : public AnalyticsClient {
public:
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
    // Once the runner's Watch is gone the event has still been passed on; it is just no longer
    // remembered.
    if (auto w = watch_.lock()) {
        std::lock_guard lock(w->mutex);
        w->events.emplace_back(name);
    }
}

namespace {
// The recorder stands in for the game's client while a runner lives; kept here, since the
// game's events hold only a weak reference.
std::shared_ptr<RecordingAnalytics>& activeRecorder() {
    // One slot for the process: a second runner would replace the recorder of the first, so
    // runners must not overlap.
    static std::shared_ptr<RecordingAnalytics> r;
    return r;
}
}  // namespace

// Notes the selected mode first, because level steps change it and the destructor puts it back.
ScriptRunner::ScriptRunner(Engine& engine)
    : engine_(engine),
      watch_(std::make_shared<Watch>()),
      modeBefore_(static_cast<int>(GameManager::Instance().SelectedMode_)) {
    engine_.scenes().setWaitForPreparation(true);  // the same inputs give the same frames
    // The sink holds the Watch weakly, so a log call that arrives while the runner is going away
    // finds nothing to write to instead of a dead object.
    std::weak_ptr<Watch> weak = watch_;
    sink_ = log::addSink([weak](LogLevel level, std::string_view text) {
        auto w = weak.lock();
        if (!w) return;
        // The prefix becomes part of the stored line, so a script can tell a warning from an
        // ordinary line with the same text.
        const char* prefix = level == LogLevel::Warn ? "warning: "
                             : level == LogLevel::Error ? "error: "
                             : level == LogLevel::Debug ? "debug: "
                                                        : "";
        std::lock_guard lock(w->mutex);
        w->lines.push_back(str(prefix, text));
    });
    if (AnalyticsSystem* a = engine_.services().find<AnalyticsSystem>()) {
        // The game's current client becomes the recorder's inner one, so events still reach it.
        // Without an analytics system no event is recorded and an expect event step fails.
        activeRecorder() = std::make_shared<RecordingAnalytics>(a->eventsShared(), watch_);
        AnalyticsEvents::Attach(activeRecorder());
    }
}

// Undoes the constructor's hooks: the sink, the selected mode and the analytics client.
ScriptRunner::~ScriptRunner() {
    log::removeSink(sink_);
    GameManager::Instance().SelectedMode_ = static_cast<ModeSelected>(modeBefore_);
    if (auto& r = activeRecorder()) {
        // The original client is attached again before the recorder is let go, so the game is not
        // left holding a reference to a recorder that no longer exists.
        AnalyticsEvents::Attach(r->inner_);
        r.reset();
    }
    // Input is cleared only if the script has driven; otherwise it belongs to the game's own
    // controls and is left alone.
    if (driving_)
        if (VehicleService* v = findVehicles(engine_)) v->input().clear();
}

void ScriptRunner::frames(long n) {
    // A quit request ends the loop early, so fewer than n frames may run.
    for (long i = 0; i < n && !engine_.quitRequested(); ++i) {
        // The on-screen controls write the vehicle input every frame: the script's hold goes
        // in again before each one, so the fixed steps see it.
        if (driving_)
            if (VehicleService* v = findVehicles(engine_)) v->input() = held_;
        engine_.frame(kFrameSeconds);
    }
}

// Stops at the first failing step, and the result then holds that step's line and message. A
// script with parse errors runs no step at all.
ScriptResult ScriptRunner::run(const Script& script) {
    ScriptResult result;
    if (!script.errors.empty()) {
        result.line = script.errors.front().line;
        result.message = str(script.file, ":", result.line, ": ", script.errors.front().message);
        return result;
    }
    for (const ScriptStep& step : script.steps) {
        std::optional<std::string> failure;
        try {
            // An exception from the game becomes a failure of this step, so the script ends with a
            // line number instead of ending the process.
            failure = step.isCheck() ? check(step) : runStep(step);
        } catch (const std::exception& e) {
            failure = str("failed: ", e.what());
        }
        // Counts the failing step too; checksPassed below counts only checks that held.
        ++result.linesRun;
        if (failure) {
            result.line = step.line;
            // Reads like "menu.txt:12: press Menu/Play: " followed by the reason.
            result.message = str(script.file, ":", step.line, ": ", step.source, ": ", *failure);
            return result;
        }
        if (step.isCheck()) ++result.checksPassed;
    }
    result.passed = true;
    return result;
}

// Returns nothing on success and the reason otherwise. Apart from load, wait and frames, no
// command lets time pass, so an effect that needs a frame shows only after one of those.
std::optional<std::string> ScriptRunner::runStep(const ScriptStep& step) {
    switch (step.op) {
        case ScriptOp::Level: {
            GameManager& gm = GameManager::Instance();
            gm.SelectedMode_ = static_cast<ModeSelected>(step.slot);
            SaveStore* store = engine_.services().find<SaveStore>();
            if (!store) return str("the game has no saved state");
            // Only the mode and the saved index are set; no scene is loaded, so a script goes on
            // with a load. The narrowing loses nothing because the parser allows at most 999.
            store->WriteInt(gm.levelIndexKey(gm.SelectedMode_), static_cast<int32_t>(step.count));
            return std::nullopt;
        }
        case ScriptOp::Load: {
            // Asked first, so a misspelt scene name fails at once instead of running into the time
            // limit.
            if (!engine_.scenes().hasScene(step.path)) return str("no scene named ", inQuotes(step.path));
            auto op = engine_.scenes().loadAsync(step.path);
            // The time limit is counted in game frames, not by the clock, so a slow machine gets
            // the same number of frames as a fast one.
            long limit = std::lround(kLoadTimeoutSeconds / kFrameSeconds);
            // Goes through frames(1) so that a held drive input is put in while loading as well.
            for (long i = 0; i < limit && !op->isDone() && !engine_.quitRequested(); ++i) frames(1);
            // A quit request during the load also ends up here, with the operation still
            // unfinished.
            if (!op->isDone()) return str("the scene did not finish loading");
            if (op->failed()) return str("the scene could not be loaded (see the log)");
            return std::nullopt;
        }
        case ScriptOp::Wait:
            // Rounds to the nearest whole frame, so a wait shorter than half a frame runs none.
            frames(std::lround(step.number / kFrameSeconds));
            return std::nullopt;
        case ScriptOp::Frames:
            frames(step.count);
            return std::nullopt;
        case ScriptOp::Press: {
            // press() reports its own reason on failure; its prefix is cut off because run()
            // already shows the command.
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
            // The key stays as set until another key step changes it.
            engine_.input().setKey(step.key, step.op == ScriptOp::KeyDown);
            return std::nullopt;
        case ScriptOp::Drive:
            // Held until the next drive step. "drive 0 0 0" does not let go: it keeps putting
            // zeros over whatever the on-screen controls write.
            held_ = step.drive;
            driving_ = true;
            if (VehicleService* v = findVehicles(engine_)) v->input() = held_;
            return std::nullopt;
        case ScriptOp::Slide: {
            // Sets a slider only if a player could reach it: the object must be shown, lie on a
            // shown canvas and be on top at the point where the value sits. Each condition has its
            // own message, so a failure tells what stood in the way.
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
            // For a slider from 0 to 10, the value 2.5 gives 0.25; on a track starting at x 100
            // and 200 wide that is x 150, or x 250 when reversed. A slider whose limits are equal
            // uses its start.
            float t = range != 0.0f ? std::clamp((v - s->minValue) / range, 0.0f, 1.0f) : 0.0f;
            if (s->reversed()) t = 1.0f - t;
            glm::vec2 p = rect->center();
            // Half a pixel is kept from either end so the point lies inside the track: a full 200
            // wide track gives 199.5, not 200. The inner max keeps the upper bound from falling
            // below the lower one on a track thinner than a pixel, where clamp would be undefined.
            if (s->vertical()) p.y = rect->y + std::clamp(t * rect->h, 0.5f, std::max(0.5f, rect->h - 0.5f));
            else p.x = rect->x + std::clamp(t * rect->w, 0.5f, std::max(0.5f, rect->w - 0.5f));
            glm::vec2 screen = ui.screenSize();
            // Positions run from 0 up to but not including the screen size, so a point exactly on
            // the far edge is out of view.
            if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y)
                return str(step.path, " is out of view at (", p.x, ", ", p.y, ")");
            SceneObject hit = ui.hitTest(p);
            SceneObject owner;
            // The hit may be a part of the slider, such as an image below it, so the search climbs
            // to the nearest object with an enabled Selectable. That object is the one that would
            // take the touch.
            for (SceneObject h = hit; h.alive() && !owner; h = h.parent())
                for (Selectable* sel : h.getComponents<Selectable>())
                    if (sel->enabled()) owner = h;
            // With no hit at all the owner stays empty and ends up here too, which is why the two
            // cases are told apart below.
            if (!(owner == o)) {
                if (!hit) return str("nothing of ", step.path, " catches the pointer at (", p.x, ", ", p.y, ")");
                return str(step.path, " is covered by ", hit.path());
            }
            if (!s->isInteractable()) return str(step.path, " is not interactable");
            s->setValue(v);  // exactly the value asked for, as a drag would set it
            return std::nullopt;
        }
        case ScriptOp::Teleport: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            o.setPosition(step.position);  // a rigid body follows its object
            return std::nullopt;
        }
        // Reached by a check's op, which run() sends to check() instead.
        default:
            return str("not a command");
    }
}

// Compares the state as it is at this moment, running no frame and not waiting for a value to
// arrive. Returns nothing when the check holds, otherwise what was expected and what was found.
std::optional<std::string> ScriptRunner::check(const ScriptStep& step) {
    switch (step.op) {
        case ScriptOp::ExpectShown:
        case ScriptOp::ExpectHidden: {
            SceneObject o = engine_.find(step.path);
            // The object has to exist for either check: a missing one fails "expect hidden" too,
            // so a wrong path does not pass as hidden.
            if (!o) return str("no object at ", step.path);
            bool wantShown = step.op == ScriptOp::ExpectShown;
            if (o.shownInHierarchy() == wantShown) return std::nullopt;
            // The object itself is switched on here, so the message points to a parent as the
            // cause.
            if (wantShown && o.shownSelf()) return str("expected shown, found hidden (a parent is hidden)");
            return str("expected ", wantShown ? "shown" : "hidden", ", found ", wantShown ? "hidden" : "shown");
        }
        case ScriptOp::ExpectText: {
            SceneObject o = engine_.find(step.path);
            if (!o) return str("no object at ", step.path);
            Label* label = o.getComponent<Label>();
            if (!label) return str(step.path, " has no Label");
            // The whole text must match, including case and line breaks; since a step is one line,
            // a label of several lines cannot match.
            if (label->text == step.text) return std::nullopt;
            return str("expected text ", inQuotes(step.text), ", found ", inQuotes(label->text));
        }
        case ScriptOp::ExpectKey: {
            SaveStore* store = engine_.services().find<SaveStore>();
            if (!store) return str("the game has no saved state");
            // The stored type decides how the script's text is read. For a stored whole number 1,
            // "1" matches but "1.0" does not, while a stored float 1 matches both.
            for (const SaveEntry& e : store->entries()) {
                if (e.key != step.path) continue;
                switch (e.type) {
                    case SaveType::Int: {
                        auto want = parseWhole(step.text);
                        if (!want) return str("expected ", inQuotes(step.text), ", found the whole number ", e.intValue);
                        if (*want == e.intValue) return std::nullopt;
                        return str("expected ", *want, ", found ", e.intValue);
                    }
                    case SaveType::Float: {
                        auto want = parseNumber(step.text);
                        float found = e.floatValue;
                        if (!want) return str("expected ", inQuotes(step.text), ", found the number ", floatText(found));
                        // Compared as stored: the value written as a float, give or take its last digits.
                        float w = static_cast<float>(*want);
                        // The tolerance grows with the numbers: 1000 accepts 1000.005 (off by
                        // 0.005, allowed 0.01) but not 1000.02. Around 0 it shrinks to nothing, so
                        // an expected 0 matches only 0.
                        if (w == found || std::abs(w - found) <= 1e-5f * std::max(std::abs(w), std::abs(found)))
                            return std::nullopt;
                        return str("expected ", floatText(w), ", found ", floatText(found));
                    }
                    case SaveType::String:
                        if (e.stringValue == step.text) return std::nullopt;
                        return str("expected ", inQuotes(step.text), ", found ", inQuotes(e.stringValue));
                }
            }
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
            // sent() takes the lock and lets it go before it is taken again below. The order
            // matters because the mutex cannot be locked twice by one thread.
            if (watch_->sent(step.path)) return std::nullopt;
            std::lock_guard lock(watch_->mutex);
            std::string sent;
            for (const std::string& e : watch_->events) sent += (sent.empty() ? "" : ", ") + e;
            return str("no analytics event ", inQuotes(step.path), " was sent (sent: ", sent.empty() ? "none" : sent, ")");
        }
        case ScriptOp::ExpectAdsInterstitial:
        case ScriptOp::ExpectAdsRewarded:
        case ScriptOp::ExpectAdsBanner: {
            AdSystem* ads = engine_.services().find<AdSystem>();
            HouseAdClient* house = ads ? ads->house() : nullptr;
            // The counts are kept by the house ad client only, so without it the check fails
            // rather than reading as 0.
            if (!house) return str("the game's ad client keeps no counts");
            const AdCounters& c = house->counters();
            long found = step.op == ScriptOp::ExpectAdsInterstitial ? c.interstitialRequests
                         : step.op == ScriptOp::ExpectAdsRewarded   ? c.rewardedRequests
                                                                    : c.bannerShows[static_cast<std::size_t>(step.slot)];
            // The count has to be exact; one request too many fails just as one too few does.
            if (found == step.count) return std::nullopt;
            const char* what = step.op == ScriptOp::ExpectAdsInterstitial ? " interstitial requests"
                               : step.op == ScriptOp::ExpectAdsRewarded   ? " rewarded requests"
                                                                          : " banner requests";
            return str("expected ", step.count, what, ", found ", found);
        }
        default:
            return str("not a check");
    }
}

// Returns 0 when the script passed and the state was saved, 1 when a step or the final save
// failed, and 2 when the script could not be read or parsed. In the last case no engine is
// created.
int runScriptFile(const std::filesystem::path& file, const GameSetupOptions& options, std::ostream& out,
                  std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "coachline: cannot read script " << file.string() << '\n';
        return 2;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Script script = parseScript(text, file.string());
    if (!script.errors.empty()) {
        // Lists every bad line, where run() would name only the first.
        for (const ScriptError& e : script.errors) err << script.file << ':' << e.line << ": " << e.message << '\n';
        return 2;
    }
    ScriptResult result;
    std::string unsaved;  // why the final save failed, if it did
    {
        // The block ends the engine's life before anything is reported. The runner is declared
        // after the engine and so is destroyed first, which it needs because its destructor still
        // uses the engine.
        Engine engine;
        installGame(engine, options);
        // Whatever this machine's network does, a script sees the same game every time.
        engine.service<Device>().overrideReachability(options.offline ? NetworkReachability::NotReachable
                                                                      : NetworkReachability::ViaLocalArea);
        ScriptRunner runner(engine);
        result = runner.run(script);
        // Shut down before the store is asked, so that a failure in writing the final state is
        // seen as well.
        engine.shutdown();
        if (SaveStore& store = engine.service<SaveStore>(); !store.allSaved())
            unsaved = "coachline: the saved state could not be written: " + store.lastSaveError();
    }
    if (!result.passed) {
        err << result.message << '\n';
        if (!unsaved.empty()) err << unsaved << '\n';
        return 1;
    }
    // A script whose steps all passed still counts as failed if its state could not be written.
    if (!unsaved.empty()) {
        err << unsaved << '\n';
        return 1;
    }
    out << "script: " << result.linesRun << " lines, " << result.checksPassed << " checks passed\n";
    return 0;
}

}  // namespace cl
