/*
 * Writes the state a recording starts from as lines of text closed by a checksum, and reads it
 * back. Both directions go through one string from front to back. A plain value is a key, a space
 * and the value on one line; the saved values and the bindings follow their line as a block of the
 * stated length, so they may hold newlines of their own. The reader fills its header as it meets
 * the lines, in whatever order, and hands it out only when the checksum matches and a scene and
 * saved values were among them.
 */
#include "platform/replay/ReplayFile.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "platform/core/Log.h"

namespace cl {
namespace {

constexpr std::string_view kMagic = "coachline replay 1\n";

// Padded with zeros to 16 digits: 0x1f becomes 000000000000001f. The buffer's 17th byte is for the
// terminator.
std::string hex64(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}
std::string hex32(std::uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

// Takes the whole of S or fails: from_chars stops at the first character that is no digit, so
// where it stopped is compared with the end of the text. That also refuses a 0x prefix. The limit
// is two digits a byte, 8 for a 32-bit value and 16 for a 64-bit one.
template <class T>
bool parseHex(std::string_view s, T& out) {
    if (s.empty() || s.size() > sizeof(T) * 2) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && p == s.data() + s.size();
}
// Needs no length limit, as from_chars reports a number too large for T. A signed T may have a
// minus sign, which the network line needs for its -1.
template <class T>
bool parseDec(std::string_view s, T& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::string encodeReplayHeader(const ReplayHeader& h) {
    std::string s(kMagic);
    // VALUE must hold no newline, since the reader ends a value there.
    auto line = [&](std::string_view key, const std::string& value) {
        s += key;
        s += ' ';
        s += value;
        s += '\n';
    };
    // Names are written as they are: the game makes them from its own words and numbers.
    line("version", h.version);
    line("content", "fnv1a64 " + h.content);
    line("mode", h.mode);
    line("level", std::to_string(h.level));
    line("bus", std::to_string(h.bus));
    line("scene", h.scene);
    line("started", h.started);
    // The bits rather than a decimal number, so the reader gets exactly the same float: 1/60 gives
    // 3c888889.
    line("step", hex32(std::bit_cast<std::uint32_t>(h.step)));
    // The reader tells these five fields apart by their order alone. The third, the frame count,
    // is decimal; the others are bits.
    line("clock", hex64(std::bit_cast<std::uint64_t>(h.time)) + " " + hex64(std::bit_cast<std::uint64_t>(h.unscaledTime)) +
                      " " + std::to_string(h.frameCount) + " " +
                      hex64(std::bit_cast<std::uint64_t>(h.fixedAccumulator)) + " " +
                      hex32(std::bit_cast<std::uint32_t>(h.timeScale)));
    line("seed", hex64(h.seed));
    line("offline", h.offline ? "1" : "0");
    line("network", std::to_string(h.network));
    std::string saved = encodeSave(h.saved);
    line("save", std::to_string(saved.size()));
    s += saved;
    // Without bindings there is no line at all, which reads back as nullopt and not as an empty
    // text.
    if (h.bindings) {
        line("bindings", std::to_string(h.bindings->size()));
        s += *h.bindings;
    }
    // The sum is worked out before this line joins S, so it covers everything up to the line's
    // first letter.
    s += "header fnv1a64 " + hex64(fnv1a64(s)) + "\n";
    return s;
}

std::optional<ReplayHeader> decodeReplayHeader(std::string_view bytes, std::string& why, std::size_t* end) {
    if (bytes.substr(0, kMagic.size()) != kMagic) {
        why = "not a replay file (it does not start with \"coachline replay 1\")";
        return std::nullopt;
    }
    ReplayHeader h;
    std::size_t pos = kMagic.size();
    // Leaves POS just past the newline, which is where a block starts if the line announces one. A
    // line without a space gives an empty value; one longer than 4096 bytes counts as damage.
    auto nextLine = [&](std::string_view& key, std::string_view& value) {
        std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos || nl - pos > 4096) return false;
        std::string_view l = bytes.substr(pos, nl - pos);
        pos = nl + 1;
        std::size_t sp = l.find(' ');
        key = l.substr(0, sp);
        value = sp == std::string_view::npos ? std::string_view() : l.substr(sp + 1);
        return true;
    };
    auto bad = [&](std::string_view what) {
        why = str("the header is damaged (", what, ")");
        return std::nullopt;
    };
    std::string_view key, value;
    bool sawSave = false;
    while (true) {
        if (!nextLine(key, value)) return bad("it ends early");
        if (key == "header") break;
        if (key == "version") h.version = value;
        else if (key == "content") {
            if (value.substr(0, 8) != "fnv1a64 ") return bad("content");
            h.content = value.substr(8);
        } else if (key == "mode") h.mode = value;
        else if (key == "level") {
            if (!parseDec(value, h.level)) return bad("level");
        } else if (key == "bus") {
            if (!parseDec(value, h.bus)) return bad("bus");
        } else if (key == "scene") h.scene = value;
        else if (key == "started") h.started = value;
        else if (key == "step") {
            std::uint32_t b = 0;
            if (!parseHex(value, b)) return bad("step");
            h.step = std::bit_cast<float>(b);
        } else if (key == "clock") {
            std::string_view f[5];
            std::size_t at = 0;
            // With fewer than five fields the remaining ones come out empty, and the parsers below
            // refuse an empty text.
            for (int i = 0; i < 5; ++i) {
                std::size_t sp = value.find(' ', at);
                f[i] = value.substr(at, sp == std::string_view::npos ? std::string_view::npos : sp - at);
                at = sp == std::string_view::npos ? value.size() : sp + 1;
            }
            std::uint64_t t = 0, u = 0, a = 0;
            std::uint32_t sc = 0;
            if (!parseHex(f[0], t) || !parseHex(f[1], u) || !parseDec(f[2], h.frameCount) || !parseHex(f[3], a) ||
                !parseHex(f[4], sc))
                return bad("clock");
            h.time = std::bit_cast<double>(t);
            h.unscaledTime = std::bit_cast<double>(u);
            h.fixedAccumulator = std::bit_cast<double>(a);
            h.timeScale = std::bit_cast<float>(sc);
        } else if (key == "seed") {
            if (!parseHex(value, h.seed)) return bad("seed");
        } else if (key == "offline") h.offline = value == "1";
        else if (key == "network") {
            // The player casts a value from 0 up to NetworkReachability, so the range is held
            // here; -1 means not known.
            if (!parseDec(value, h.network) || h.network < -1 || h.network > 2) return bad("network");
        }
        else if (key == "save") {
            std::size_t n = 0;
            // N is compared with the bytes left, because pos + n could wrap for a huge N. A caller
            // with only the start of a file needs enough of it to hold this block.
            if (!parseDec(value, n) || n > bytes.size() - pos) return bad("saved values");
            std::string saveWhy;
            if (!decodeSave(bytes.substr(pos, n), h.saved, saveWhy)) return bad("saved values: " + saveWhy);
            pos += n;
            sawSave = true;
        } else if (key == "bindings") {
            std::size_t n = 0;
            if (!parseDec(value, n) || n > bytes.size() - pos) return bad("bindings");
            h.bindings = std::string(bytes.substr(pos, n));
            pos += n;
        }
        // Unknown lines are a newer writer's: skipped.
    }
    // POS is past the checksum line by now, so the line's key, value, space and newline are taken
    // off again: 6 + 24 + 2 = 32 bytes with a 16-digit sum.
    std::string_view headerPart = bytes.substr(0, pos - key.size() - value.size() - 2);
    std::uint64_t sum = 0;
    if (value.substr(0, 8) != "fnv1a64 " || !parseHex(value.substr(8), sum)) return bad("its checksum line");
    // Catches damage that still parses, such as one digit changed into another.
    if (sum != fnv1a64(headerPart)) return bad("its checksum does not match");
    if (!sawSave || h.scene.empty()) return bad("no scene or saved values");
    // The first byte after the header, where the chunks begin.
    if (end) *end = pos;
    return h;
}

}  // namespace cl
