// The script parser: text to steps, every bad line named with its number.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/ads/Ads.h"
#include "platform/core/Log.h"
#include "platform/device/DeviceClock.h"
#include "players/ScriptRunner.h"
#include "state/ModeSelected.h"

namespace cl {
namespace {

// Longer than any sensible scripted run: a typo such as `wait 6000` must not hang CI for days.
constexpr double kMaxWaitSeconds = 3600.0;
constexpr long kMaxFrames = 216000;
// Ten years of 366 days in seconds, so ten calendar years fit whatever their leap days. It bounds
// the size of a shift in either direction.
constexpr double kMaxClockSeconds = 10 * 366 * 86400.0;

// A carriage return counts as blank, so a file with CRLF line ends parses like one with plain
// newlines. Direct comparison also avoids the locale and the trouble std::isspace has with
// negative char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads a line word by word; a word in double quotes may hold spaces (an object named "Bus 2").
class Words {
public:
    // Only a view is kept, so the line's text must outlive this reader.
    explicit Words(std::string_view line) : line_(line) {}

    // Returns nullopt only at the end of the line; a pair of quotes with nothing between gives an
    // empty word, which counts as an argument. A quote is special only at the start of a word, and
    // the closing one ends the word even without a blank after it. With no closing quote the word
    // is read plainly, quote included, up to the next blank.
    std::optional<std::string> next() {
        skip();
        if (pos_ >= line_.size()) return std::nullopt;
        std::string out;
        if (line_[pos_] == '"') {
            std::size_t end = line_.find('"', pos_ + 1);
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
        // Quotes are not interpreted here, so text taken this way keeps them.
        skip();
        std::string_view r = line_.substr(std::min(pos_, line_.size()));
        while (!r.empty() && isBlank(r.back())) r.remove_suffix(1);
        // Marks the line as used up, so a later done() is true.
        pos_ = line_.size();
        return std::string(r);
    }
    // Blanks are skipped first, so trailing spaces do not count as another argument.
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

// Parses one command line into step; the error message otherwise.
std::optional<std::string> parseLine(std::string_view line, ScriptStep& step) {
    Words w(line);
    // Dereferenced without a test because parseScript() drops blank lines before calling; a caller
    // must pass a line with at least one word.
    std::string command = *w.next();
    std::vector<std::string> args;
    // Reads exactly n words, then insists the line ends there.
    auto words = [&](std::size_t n, const char* usage) -> std::optional<std::string> {
        // The words are appended to args in order. The end of the line is tested separately by
        // end(), because commands such as type and expect text take free text after their words.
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
    // Both limits are allowed values, and out is written only on success. Infinities and NaN are
    // refused by parseScriptNumber(), so the comparisons see finite numbers.
    auto number = [&](const std::string& s, const char* what, double lo, double hi, double& out)
        -> std::optional<std::string> {
        auto v = parseScriptNumber(s);
        if (!v) return str("bad number for ", what, ": '", s, "'");
        if (*v < lo || *v > hi) return str(what, " ", s, " is outside ", lo, "..", hi);
        out = *v;
        return std::nullopt;
    };
    auto whole = [&](const std::string& s, const char* what, long lo, long hi, long& out)
        -> std::optional<std::string> {
        auto v = parseScriptWhole(s);
        if (!v) return str("bad number for ", what, ": '", s, "' (a whole number)");
        if (*v < lo || *v > hi) return str(what, " ", s, " is outside ", lo, "..", hi);
        out = *v;
        return std::nullopt;
    };
    // One of two words: 0 for the first, 1 for the second.
    auto either = [](const std::string& s, const char* what, const char* first, const char* second, int& out)
        -> std::optional<std::string> {
        if (s != first && s != second) return str("unknown ", what, " '", s, "' (", first, " or ", second, ")");
        out = s == first ? 0 : 1;
        return std::nullopt;
    };
// Leaves parseLine() with the message when a helper reports one. The semicolon is part of the
// macro, which is why uses can stand side by side without one.
#define CL_TRY(expr)                       \
    if (auto e_ = (expr)) return e_;

    if (command == "level") {
        const char* u = "level offroad|parking|city INDEX";
        // The number of words is checked before any value, so a line of the wrong shape gets the
        // usage text, and args can be indexed without further tests. The other commands with a
        // fixed shape keep this order.
        CL_TRY(words(2, u)) CL_TRY(end(u))
        step.op = ScriptOp::Level;
        auto mode = parseModeName(args[0]);
        if (!mode) return str("unknown mode '", args[0], "' (offroad, parking or city)");
        // The mode travels in slot and the level index in count; runStep() casts slot back to the
        // mode.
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
        auto k = parseKey(args[1]);
        if (!k) return str("unknown key '", args[1], "'");
        step.key = *k;
    } else if (command == "drive") {
        const char* u = "drive THROTTLE STEER BRAKE";
        CL_TRY(words(3, u)) CL_TRY(end(u))
        step.op = ScriptOp::Drive;
        // Range checks are done on doubles, and the values are narrowed to float only once all
        // three have passed.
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
        // The limits lie well inside the range of a float, to which the runner narrows the value.
        CL_TRY(number(args[1], "value", -1e30, 1e30, step.number))
    } else if (command == "type") {
        // No end() here: everything after the path is the text, inner spaces and quotes included.
        // For `type Name Bus 2` the path is Name and the text is Bus 2; with nothing after the
        // path the text is empty.
        CL_TRY(words(1, "type PATH TEXT"))
        step.op = ScriptOp::Type;
        step.path = args[0];
        step.text = w.rest();
    } else if (command == "replay") {
        const char* u = "replay FILE";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Replay;
        step.path = args[0];
    } else if (command == "teleport") {
        const char* u = "teleport PATH X Y Z";
        CL_TRY(words(4, u)) CL_TRY(end(u))
        step.op = ScriptOp::Teleport;
        step.path = args[0];
        double c[3];
        const char* names[3] = {"x", "y", "z"};
        // The macro expands to a single if statement, which is the whole loop body, so the first
        // bad coordinate returns with its own name in the message.
        for (int i = 0; i < 3; ++i) CL_TRY(number(args[1 + i], names[i], -1e7, 1e7, c[i]))
        step.position = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    } else if (command == "consent") {
        const char* u = "consent allow|refuse";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        step.op = ScriptOp::Consent;
        // The runner tests for 1 and takes other values as a refusal, so these numbers must match
        // runStep().
        if (args[0] == "allow") step.slot = 1;
        else if (args[0] == "refuse") step.slot = 2;
        else return str("consent: '", args[0], "' is neither allow nor refuse");
    } else if (command == "restart") {
        CL_TRY(end("restart"))
        step.op = ScriptOp::Restart;
    } else if (command == "clock") {
        const char* u = "clock set DATE-TIME, or clock advance DURATION";
        CL_TRY(words(2, u)) CL_TRY(end(u))
        if (args[0] == "set") {
            step.op = ScriptOp::ClockSet;
            // Parsed here only so that a bad date is reported before anything runs. The text is
            // what gets stored, because a time without a zone needs the offset of the device
            // clock, known only when the step runs.
            if (!parseIso8601(args[1])) return str("bad date and time '", args[1], "' (ISO 8601, e.g. 2026-03-01T09:00:00)");
            step.text = args[1];
        } else if (args[0] == "advance") {
            step.op = ScriptOp::ClockAdvance;
            auto d = parseDuration(args[1]);
            if (!d) return str("bad duration '", args[1], "' (e.g. 24h, 90m, 30s, 1d, 1h30m, -2h)");
            // The size is tested without its sign, since a negative duration such as -2h moves the
            // clock back.
            if (std::abs(*d) > kMaxClockSeconds) return str("duration ", args[1], " is more than ten years");
            step.number = *d;
        } else {
            return str("clock: '", args[0], "' is neither set nor advance");
        }
    } else if (command == "ad") {
        const char* u = "ad close";
        CL_TRY(words(1, u)) CL_TRY(end(u))
        if (args[0] != "close") return str("ad: '", args[0], "' is not close");
        step.op = ScriptOp::AdClose;
    } else if (command == "expect") {
        // The kind of check is read outside args, so args[0] is the first word after it. The same
        // holds for the ad kind further down.
        auto what = w.next();
        if (!what)
            return std::string(
                "too few arguments: expect shown|hidden|enabled|disabled|text|key|scene|log|event|ads|recorded|shared|volume|quality|controls ...");
        if (*what == "shown" || *what == "hidden") {
            const char* u = "expect shown|hidden PATH";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = *what == "shown" ? ScriptOp::ExpectShown : ScriptOp::ExpectHidden;
            step.path = args[0];
        } else if (*what == "enabled" || *what == "disabled") {
            const char* u = "expect enabled|disabled PATH";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = *what == "enabled" ? ScriptOp::ExpectEnabled : ScriptOp::ExpectDisabled;
            step.path = args[0];
        } else if (*what == "text") {
            // The expected text may be empty, which checks for a label without text.
            CL_TRY(words(1, "expect text PATH TEXT"))
            step.op = ScriptOp::ExpectText;
            step.path = args[0];
            step.text = w.rest();
        } else if (*what == "key") {
            // The value stays as text because its type is not known yet: check() reads it as a
            // whole number, a number or a string depending on what the save holds under that key.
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
            // An empty text is contained in every line, so the check would pass as soon as
            // anything was logged.
            if (step.text.empty()) return std::string("too few arguments: expect log TEXT");
        } else if (*what == "event") {
            const char* u = "expect event NAME";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectEvent;
            step.path = args[0];
        } else if (*what == "recorded") {
            const char* u = "expect recorded COUNT";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectRecorded;
            CL_TRY(whole(args[0], "count", 0, 1000000000, step.count))
        } else if (*what == "shared") {
            step.op = ScriptOp::ExpectShared;
            step.text = w.rest();
            // Refused for the same reason as in expect log: an empty text would match whatever was
            // shared, or nothing at all.
            if (step.text.empty()) return std::string("too few arguments: expect shared TEXT");
        } else if (*what == "ads") {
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
                // check() uses the slot as an index into the banner counters, so this range is
                // what keeps that access in bounds.
                CL_TRY(whole(args[0], "banner slot", 0, kBannerSlots - 1, slot))
                step.slot = static_cast<int>(slot);
                CL_TRY(whole(args[1], "count", 0, 1000000000, step.count))
            } else {
                return str("unknown ad kind '", *kind, "' (interstitial, rewarded or banner)");
            }
        } else if (*what == "volume") {
            const char* u = "expect volume effects|music VALUE";
            CL_TRY(words(2, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectVolume;
            // slot becomes 0 for effects and 1 for music, and check() takes 1 as music.
            CL_TRY(either(args[0], "sound group", "effects", "music", step.slot))
            CL_TRY(number(args[1], "volume", 0.0, 1.0, step.number))
        } else if (*what == "quality") {
            const char* u = "expect quality LEVEL";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectQuality;
            CL_TRY(whole(args[0], "quality level", 0, 3, step.count))
        } else if (*what == "controls") {
            const char* u = "expect controls touch|wheel";
            CL_TRY(words(1, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectControls;
            // Gives 0 for touch and 1 for wheel; check() compares against 1.
            CL_TRY(either(args[0], "control scheme", "touch", "wheel", step.slot))
        } else if (*what == "sound") {
            const char* u = "expect sound CLIP COUNT";
            CL_TRY(words(2, u)) CL_TRY(end(u))
            step.op = ScriptOp::ExpectSound;
            step.path = args[0];
            CL_TRY(whole(args[1], "count", 0, 1000000000, step.count))
        } else {
            return str("unknown check 'expect ", *what,
                       "' (shown, hidden, enabled, disabled, text, key, scene, log, event, ads, recorded, shared, volume, "
                       "quality, controls or sound)");
        }
    } else {
        return str("unknown command '", command, "'");
    }
#undef CL_TRY
    return std::nullopt;
}

}  // namespace

// The whole string has to be a number: 5s is refused because parsing stops before the s, and an
// empty string because there is nothing to parse. from_chars ignores the locale, so the decimal
// sign is a point on every machine. It does not accept a leading plus, which is why that is
// stepped over first.
std::optional<double> parseScriptNumber(const std::string& s) {
    double v = 0.0;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars accepts inf and nan as numbers, so they are sorted out here.
    if (ec != std::errc() || ptr != last || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Stricter than parseScriptNumber(): 3.0 fails because parsing stops at the point, and +3 fails
// because from_chars takes no plus sign. A value too large for long gives an error code and is
// refused as well.
std::optional<long> parseScriptWhole(const std::string& s) {
    long v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

int Script::checks() const {
    return static_cast<int>(std::count_if(steps.begin(), steps.end(), [](const ScriptStep& s) { return s.isCheck(); }));
}

// A bad line does not stop the parse: its error is collected and the next line is read, so one
// pass reports them all. The steps then hold only the good lines, so callers have to look at
// errors before running anything.
Script parseScript(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    // Some editors start a text file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    int lineNo = 0;
    std::size_t pos = 0;
    // The position one past the end is the stop mark. For "a\nb" the first pass takes a and moves
    // to 2; the second finds no newline, takes b and sets 4, which is above the size of 3. Text
    // ending in a newline gives one more, empty line, which is skipped below.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Counted before blank lines and remarks are skipped, so the numbers agree with those in
        // an editor.
        ++lineNo;
        std::size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        // A # starts a remark only as the first character that is not blank; later in a line it
        // belongs to an argument.
        if (first == line.size() || line[first] == '#') continue;
        ScriptStep step;
        step.line = lineNo;
        // The trimmed line is kept because run() quotes it in failure messages.
        step.source = std::string(Words(line).rest());
        // A failed parse may leave the step half filled; it is dropped with the error.
        if (auto error = parseLine(line, step)) {
            script.errors.push_back({lineNo, *error});
            continue;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

}  // namespace cl
