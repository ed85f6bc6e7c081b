/*
 * Turns save entries into lines of text and back, refusing text that differs from what the encoder
 * would have closed. encodeSave writes a header, one line per entry, and a closing line with the
 * entry count and a checksum of everything before it. decodeSave parses each line with a Cursor,
 * then builds the closing line anew and compares it as text. The encoder does not sort, yet the
 * decoder insists on strictly rising keys, so callers must pass entries sorted and without
 * duplicates.
 */
#include "platform/save/SaveFormat.h"

#include <bit>
#include <charconv>
#include <cstring>

namespace cl {
namespace {

constexpr std::string_view kHeader = "coachline save 1\n";
constexpr char kHex[] = "0123456789abcdef";

// Writes the highest digit first and drops bits beyond DIGITS: 0x1f with 2 digits gives 1 from the
// shift by 4, then f from the shift by 0.
void appendHex(std::string& out, uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) out.push_back(kHex[(value >> (i * 4)) & 0xf]);
}

// Line breaks and quotes inside the text are escaped, so an entry stays on one line and its
// closing quote is unmistakable.
void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; as unsigned they are copied unchanged, which keeps UTF-8 readable.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\x";
                    appendHex(out, u, 2);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// Shared by both directions, so the decoder can compare whole lines. Two entries give "end 2
// fnv1a64 ", sixteen hex digits and a newline.
std::string trailer(std::size_t count, uint64_t checksum) {
    std::string t = "end " + std::to_string(count) + " fnv1a64 ";
    appendHex(t, checksum, 16);
    t.push_back('\n');
    return t;
}

// Reads lowercase hex of exactly DIGITS digits: a flipped case bit must not read as the same value.
bool parseHex(std::string_view text, int digits, uint64_t& out) {
    if (text.size() != static_cast<std::size_t>(digits)) return false;
    out = 0;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else return false;
        out = (out << 4) | static_cast<uint64_t>(v);
    }
    return true;
}

// A line being read token by token.
struct Cursor {
    std::string_view rest;

    // Takes everything up to the next space and leaves that space for space() to consume. An empty
    // word fails, so two spaces in a row are refused.
    bool word(std::string_view& out) {
        std::size_t end = rest.find(' ');
        out = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        return !out.empty();
    }
    bool space() {
        if (rest.empty() || rest.front() != ' ') return false;
        rest.remove_prefix(1);
        return true;
    }
    // Undoes appendQuoted. The cursor moves only when the closing quote is found; an unknown
    // escape or a missing quote fails, and OUT may then hold part of the text.
    bool quoted(std::string& out) {
        out.clear();
        if (rest.empty() || rest.front() != '"') return false;
        std::size_t i = 1;
        while (i < rest.size()) {
            char c = rest[i++];
            if (c == '"') {
                rest.remove_prefix(i);
                return true;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i >= rest.size()) return false;
            char e = rest[i++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case 'n': out.push_back('\n'); break;
                case 't': out.push_back('\t'); break;
                case 'r': out.push_back('\r'); break;
                case '0': out.push_back('\0'); break;
                case 'x': {
                    uint64_t v;
                    if (i + 2 > rest.size() || !parseHex(rest.substr(i, 2), 2, v)) return false;
                    out.push_back(static_cast<char>(v));
                    i += 2;
                    break;
                }
                default: return false;
            }
        }
        return false;
    }
};

// Expects a kind, a quoted key and a value with exactly one space between them, and nothing after
// the value.
bool parseEntry(std::string_view line, SaveEntry& e) {
    Cursor c{line};
    std::string_view kind;
    if (!c.word(kind) || !c.space() || !c.quoted(e.key) || !c.space()) return false;
    if (kind == "int") {
        std::string_view num;
        if (!c.word(num) || !c.rest.empty()) return false;
        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), e.intValue);
        // from_chars stops at the first character it cannot use, so "12x" parses as 12 with p at
        // the x; the second test refuses it. A number too large for the type sets ec.
        if (ec != std::errc{} || p != num.data() + num.size()) return false;
        e.type = SaveType::Int;
        return true;
    }
    if (kind == "float") {
        std::string_view decimal, bits;
        uint64_t v;
        if (!c.word(decimal) || !c.space() || !c.word(bits) || !c.rest.empty()) return false;
        // The value comes from the bit pattern alone, so it returns exactly, -0.0 and NaN
        // included; the decimal only has to be present. 1.0 is stored as "1 3f800000".
        if (!parseHex(bits, 8, v)) return false;
        e.type = SaveType::Float;
        e.floatValue = std::bit_cast<float>(static_cast<uint32_t>(v));
        return true;
    }
    if (kind == "text") {
        if (!c.quoted(e.stringValue) || !c.rest.empty()) return false;
        e.type = SaveType::String;
        return true;
    }
    return false;
}

}  // namespace

uint64_t fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        // The cast keeps the result the same on every platform: a signed char from 0x80 up would
        // extend its sign into the upper bits. The multiplication wraps modulo 2^64.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string encodeSave(const std::vector<SaveEntry>& entries) {
    std::string out;
    out.reserve(64 + entries.size() * 40);
    out += kHeader;
    for (const SaveEntry& e : entries) {
        switch (e.type) {
            case SaveType::Int: {
                out += "int ";
                appendQuoted(out, e.key);
                out += ' ';
                out += std::to_string(e.intValue);
                break;
            }
            case SaveType::Float: {
                out += "float ";
                appendQuoted(out, e.key);
                out += ' ';
                char buf[32];
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, e.floatValue);
                out.append(buf, ec == std::errc{} ? p : buf);
                out += ' ';
                appendHex(out, std::bit_cast<uint32_t>(e.floatValue), 8);
                break;
            }
            case SaveType::String: {
                out += "text ";
                appendQuoted(out, e.key);
                out += ' ';
                appendQuoted(out, e.stringValue);
                break;
            }
        }
        out += '\n';
    }
    // The checksum is computed before the append, so it covers the header and the entries but not
    // the closing line.
    out += trailer(entries.size(), fnv1a64(out));
    return out;
}

// OUT is meaningful only when this returns true: a line that cannot be read leaves the entries
// before it in OUT. WHY is set only on failure.
bool decodeSave(std::string_view bytes, std::vector<SaveEntry>& out, std::string& why) {
    out.clear();
    if (bytes.empty()) {
        why = "the file is empty";
        return false;
    }
    if (!bytes.starts_with(kHeader)) {
        why = "the first line is not a save header";
        return false;
    }
    if (bytes.back() != '\n') {
        why = "the last line is incomplete";
        return false;
    }
    // The trailer is the last line.
    std::size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    // The search starts before the final newline. A file holding just the 17-byte header has no
    // earlier one, so it ends up here.
    if (lastStart == std::string_view::npos || lastStart + 1 < kHeader.size()) {
        why = "the closing line is missing";
        return false;
    }
    std::string_view body = bytes.substr(0, lastStart + 1);
    std::string_view last = bytes.substr(lastStart + 1);

    std::size_t pos = kHeader.size();
    std::size_t lineNo = 1;
    while (pos < body.size()) {
        // The body ends with a newline, so this search always finds one.
        std::size_t end = body.find('\n', pos);
        ++lineNo;
        SaveEntry e;
        if (!parseEntry(body.substr(pos, end - pos), e)) {
            why = "line " + std::to_string(lineNo) + " cannot be read";
            return false;
        }
        if (!out.empty() && !(out.back().key < e.key)) {
            why = "line " + std::to_string(lineNo) + " repeats or misorders a key";
            return false;
        }
        out.push_back(std::move(e));
        pos = end + 1;
    }
    // Catches damage that still parses, such as a changed digit in a number, and lines lost from
    // the middle.
    if (last != trailer(out.size(), fnv1a64(body))) {
        why = last.starts_with("end ") ? "the checksum or entry count does not match"
                                       : "the closing line is missing";
        out.clear();
        return false;
    }
    return true;
}

}  // namespace cl
