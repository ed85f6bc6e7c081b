#include "platform/content/ContentJson.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>

namespace cl {
namespace {

// Builds the tree bottom-up: the values of the lists and objects still open wait on one stack,
// and each list or object is made at its end at exactly its size (a vector grown while reading
// would keep up to twice the room it needs, for every one of a scene's thousands of lists).
class TreeBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return add(Json(v)); }
    // The parsers hand over their token buffers; nothing reads them again before the next token.
    bool string(string_t& v) { return add(Json(std::move(v))); }
    bool binary(binary_t& v) { return add(Json(Json::binary_t(std::move(v)))); }

    bool start_object(std::size_t) {
        open_.push_back(Open{true, values_.size(), keys_.size()});
        return true;
    }
    bool key(string_t& k) {
        keys_.push_back(std::move(k));
        return true;
    }
    bool end_object() {
        const Open o = open_.back();
        open_.pop_back();
        const std::size_t n = values_.size() - o.values;
        // Sorted by key; of a key written twice the last value stays, as the key's place.
        std::vector<std::size_t>& order = order_;
        order.resize(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        auto less = [&](std::size_t a, std::size_t b) { return keys_[o.keys + a] < keys_[o.keys + b]; };
        // Generated content mostly writes its keys in order already, and an object has a handful:
        // in place (stable_sort would take a buffer from the heap for every object).
        if (std::is_sorted(keys_.begin() + static_cast<std::ptrdiff_t>(o.keys), keys_.end())) {
        } else if (n <= 32) {
            for (std::size_t i = 1; i < n; ++i)
                for (std::size_t j = i; j > 0 && less(order[j], order[j - 1]); --j) std::swap(order[j], order[j - 1]);
        } else {
            std::stable_sort(order.begin(), order.end(), less);
        }
        std::size_t unique = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (i + 1 == n || keys_[o.keys + order[i]] != keys_[o.keys + order[i + 1]]) ++unique;
        Json::object_t::Container members;
        members.reserve(unique);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n && keys_[o.keys + order[i]] == keys_[o.keys + order[i + 1]]) continue;
            members.emplace_back(std::move(keys_[o.keys + order[i]]), std::move(values_[o.values + order[i]]));
        }
        keys_.resize(o.keys);
        values_.resize(o.values);
        Json object(Json::value_t::object);
        object.get_ref<Json::object_t&>() = Json::object_t::fromSorted(std::move(members));
        return add(std::move(object));
    }

    bool start_array(std::size_t) {
        open_.push_back(Open{false, values_.size(), keys_.size()});
        return true;
    }
    bool end_array() {
        const Open o = open_.back();
        open_.pop_back();
        Json::array_t items(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(o.values)),
                            std::make_move_iterator(values_.end()));
        values_.resize(o.values);
        Json list(Json::value_t::array);
        list.get_ref<Json::array_t&>() = std::move(items);
        return add(std::move(list));
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

private:
    struct Open {
        bool object;
        std::size_t values;  // where its values start on the stack
        std::size_t keys;
    };

    bool add(Json v) {
        if (open_.empty()) root = std::move(v);
        else values_.push_back(std::move(v));
        return true;
    }

    std::vector<Open> open_;
    std::vector<Json> values_;
    std::vector<std::string> keys_;
    std::vector<std::size_t> order_;  // end_object's scratch
};

// A reader of well-formed text, several times quicker than the library's lexer, feeding the same
// builder. It stops (false) at anything it does not take exactly as the library would: broken
// text, \u escapes, a number out of range, nesting deeper than kMaxDepth. The library then reads
// the text again, so every value and every message is the library's.
class QuickReader {
public:
    QuickReader(std::string_view text, TreeBuilder& builder)
        : p_(text.data()), end_(text.data() + text.size()), b_(builder) {}

    bool read() { return mark() && space() && value(0) && space() && p_ == end_; }

    // --- a scene's list of objects in pieces -------------------------------------------------
    // The depth of the objects in {"objects": [...]}.
    static constexpr int kObjectDepth = 2;

    // The scene's head, {"objects": [, up to its first object; false for any other shape.
    bool sceneHead() {
        std::string k;
        if (!mark() || !space() || p_ == end_ || *p_ != '{') return false;
        ++p_;
        if (!space() || p_ == end_ || *p_ != '"' || !text(k) || k != "objects") return false;
        if (!space() || p_ == end_ || *p_ != ':') return false;
        ++p_;
        if (!space() || p_ == end_ || *p_ != '[') return false;
        ++p_;
        return space() && p_ != end_ && *p_ != ']';
    }
    // Objects each followed by a comma, up to the end of the text: a piece of the list, as a list.
    bool listPiece() {
        b_.start_array(static_cast<std::size_t>(-1));
        for (;;) {
            if (!value(kObjectDepth) || !space() || p_ == end_ || *p_ != ',') return false;
            ++p_;
            if (!space()) return false;
            if (p_ == end_) return b_.end_array();
        }
    }
    // The list's last piece, then the scene's closing brace and the end of the text.
    bool lastPiece() {
        b_.start_array(static_cast<std::size_t>(-1));
        for (;;) {
            if (!value(kObjectDepth) || !space() || p_ == end_) return false;
            if (*p_ == ']') break;
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
        ++p_;
        if (!b_.end_array() || !space() || p_ == end_ || *p_ != '}') return false;
        ++p_;
        return space() && p_ == end_;
    }
    const char* position() const { return p_; }

private:
    bool mark() {
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB || static_cast<unsigned char>(p_[2]) != 0xBF)
                return false;
            p_ += 3;  // a byte order mark
        }
        return true;
    }

    static constexpr int kMaxDepth = 256;
    static constexpr double kPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Blanks and comments between tokens.
    bool space() {
        for (;;) {
            while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
            if (p_ == end_ || *p_ != '/') return true;
            if (end_ - p_ < 2) return false;
            if (p_[1] == '/') {
                p_ += 2;
                while (p_ != end_ && *p_ != '\n' && *p_ != '\r') {
                    if (*p_ == '\0') return false;
                    ++p_;
                }
            } else if (p_[1] == '*') {
                p_ += 2;
                for (;;) {
                    if (p_ == end_ || *p_ == '\0') return false;
                    if (*p_ == '*' && end_ - p_ >= 2 && p_[1] == '/') break;
                    ++p_;
                }
                p_ += 2;
            } else {
                return false;
            }
        }
    }

    bool value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return container(depth, true);
            case '[': return container(depth, false);
            case '"': {
                std::string s;
                return text(s) && b_.string(s);
            }
            case 't': return word("true") && b_.boolean(true);
            case 'f': return word("false") && b_.boolean(false);
            case 'n': return word("null") && b_.null();
            default: return number();
        }
    }

    bool word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }

    // An object or a list: its values in turn, each after its key in an object.
    bool container(int depth, bool object) {
        if (depth >= kMaxDepth) return false;
        const char close = object ? '}' : ']';
        ++p_;
        if (object) b_.start_object(static_cast<std::size_t>(-1));
        else b_.start_array(static_cast<std::size_t>(-1));
        auto done = [&] {
            ++p_;
            return object ? b_.end_object() : b_.end_array();
        };
        if (!space()) return false;
        if (p_ != end_ && *p_ == close) return done();
        for (;;) {
            if (object && !key()) return false;
            if (!value(depth + 1) || !space() || p_ == end_) return false;
            if (*p_ == close) return done();
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
    }

    // A member's key and its colon.
    bool key() {
        if (p_ == end_ || *p_ != '"') return false;
        std::string k;
        if (!text(k)) return false;
        b_.key(k);
        if (!space() || p_ == end_ || *p_ != ':') return false;
        ++p_;
        return space();
    }

    // Length of the well-formed UTF-8 sequence at p (RFC 3629), 0 for none.
    std::size_t utf8(const char* p) const {
        auto at = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p[i]); };
        auto cont = [&](std::ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return end_ - p > i && at(i) >= lo && at(i) <= hi;
        };
        unsigned c = at(0);
        if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
        if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
        if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
        if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        return 0;
    }

    bool text(std::string& out) {
        ++p_;
        const char* run = p_;
        for (;;) {
            if (p_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                out.append(run, p_);
                if (end_ - p_ < 2) return false;
                switch (p_[1]) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    default: return false;  // \u and anything broken: the library's
                }
                p_ += 2;
                run = p_;
                continue;
            }
            if (c >= 0x80) {
                std::size_t n = utf8(p_);
                if (n == 0) return false;
                p_ += n;
                continue;
            }
            ++p_;
        }
    }

    // As the library reads them: whole numbers as unsigned, or signed when negative, and as
    // doubles once they do not fit; everything else a double, correctly rounded.
    bool number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        // The digits as one whole number too, for the quick way to a short decimal below.
        std::uint64_t digits = 0;
        int count = 0;
        auto take = [&] {
            digits = digits * 10 + static_cast<std::uint64_t>(*p_ - '0');
            ++count;
            ++p_;
        };
        if (*p_ == '0') take();
        else if (*p_ >= '1' && *p_ <= '9') while (p_ != end_ && digit(*p_)) take();
        else return false;
        bool whole = true;
        int decimals = 0;
        if (p_ != end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            const int before = count;
            while (p_ != end_ && digit(*p_)) take();
            decimals = count - before;
        }
        bool exponent = false;
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            exponent = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ != end_ && digit(*p_)) ++p_;
        }
        // A decimal of at most 15 digits and 22 places is its digits over a power of ten, both
        // exact in a double, so one division rounds it correctly: the value strtod gives.
        if (!whole && !exponent && count <= 15 && decimals <= 22) {
            double v = static_cast<double>(digits) / kPowersOfTen[decimals];
            return b_.number_float(negative ? -v : v, noText_);
        }
        if (whole) {
            if (negative) {
                std::int64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) return b_.number_integer(v);
            } else {
                std::uint64_t v = 0;
                auto r = std::from_chars(start, p_, v);
                if (r.ec == std::errc() && r.ptr == p_) return b_.number_unsigned(v);
            }
        }
        double v = 0.0;
        auto r = std::from_chars(start, p_, v);
        if (r.ec != std::errc() || r.ptr != p_) return false;  // out of range: the library decides
        return b_.number_float(v, noText_);
    }

    const char* p_;
    const char* end_;
    TreeBuilder& b_;
    const std::string noText_;
};

}  // namespace

namespace {

// Deeper trees (only the library's reader makes them) are left to the library's tear-down,
// which needs no call stack.
constexpr int kMaxReleaseDepth = 200;

void emptyMembers(Json& j, int depth) noexcept {
    if (j.is_array()) {
        auto& items = j.get_ref<Json::array_t&>();
        if (depth < kMaxReleaseDepth)
            for (Json& v : items)
                if (v.is_structured()) emptyMembers(v, depth + 1);
        items.clear();
    } else if (j.is_object()) {
        auto& members = j.get_ref<Json::object_t&>();
        if (depth < kMaxReleaseDepth)
            for (auto& [key, v] : members)
                if (v.is_structured()) emptyMembers(v, depth + 1);
        members.clear();
    }
}

}  // namespace

void releaseJson(Json& j) noexcept {
    emptyMembers(j, 0);
    j = nullptr;
}

namespace {

// Scenes this large have their list of objects read in pieces, one a thread.
constexpr std::size_t kPiecesFrom = 512u << 10;
constexpr unsigned kMaxPieces = 4;

// A pretty-printed scene's objects start on lines of their own, indented alike, each after the
// comma that ends the one before: pieces start there. A start that is no such place (say in a
// comment that looks like one) leaves the piece before it broken, and then the whole text is read
// in one go: a piece that reads whole ends at the next one's start, at an object of the list.
bool readScenePieces(std::string_view text, Json& out) {
    TreeBuilder headBuilder;
    QuickReader head(text, headBuilder);
    if (!head.sceneHead()) return false;
    const char* first = head.position();
    const char* lineStart = first;
    while (lineStart != text.data() && lineStart[-1] == ' ') --lineStart;
    if (lineStart == text.data() || lineStart[-1] != '\n') return false;
    const std::string pattern = ",\n" + std::string(lineStart, first) + "{";
    const unsigned pieces = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxPieces);
    if (pieces < 2) return false;

    std::vector<const char*> starts{first};
    const std::size_t from = static_cast<std::size_t>(first - text.data());
    for (unsigned k = 1; k < pieces; ++k) {
        std::size_t at = from + (text.size() - from) * k / pieces;
        at = std::max(at, static_cast<std::size_t>(starts.back() - text.data()));
        std::size_t found = text.find(pattern, at);
        if (found == std::string_view::npos) break;
        const char* start = text.data() + found + pattern.size() - 1;
        if (start > starts.back()) starts.push_back(start);
    }
    if (starts.size() < 2) return false;
    const char* end = text.data() + text.size();

    const std::size_t n = starts.size();
    std::vector<TreeBuilder> builders(n);
    std::vector<char> ok(n, 0);
    auto readPiece = [&](std::size_t i) {
        try {
            const bool last = i + 1 == n;
            QuickReader piece(std::string_view(starts[i], static_cast<std::size_t>((last ? end : starts[i + 1]) - starts[i])),
                              builders[i]);
            ok[i] = last ? piece.lastPiece() : piece.listPiece();
        } catch (const std::exception&) {
            ok[i] = 0;
        }
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t i = 0; i + 1 < n; ++i) threads.emplace_back(readPiece, i);
    } catch (const std::system_error&) {
        // No more threads: what is not started is read here.
    }
    for (std::size_t i = threads.size(); i < n; ++i) readPiece(i);
    for (auto& th : threads) th.join();
    if (std::find(ok.begin(), ok.end(), 0) != ok.end()) return false;

    std::size_t count = 0;
    for (auto& b : builders) count += b.root.size();
    Json::array_t objects;
    objects.reserve(count);
    for (auto& b : builders)
        for (Json& o : b.root.get_ref<Json::array_t&>()) objects.push_back(std::move(o));
    Json list(Json::value_t::array);
    list.get_ref<Json::array_t&>() = std::move(objects);
    Json::object_t::Container members;
    members.emplace_back("objects", std::move(list));
    out = Json(Json::value_t::object);
    out.get_ref<Json::object_t&>() = Json::object_t::fromSorted(std::move(members));
    for (auto& b : builders) releaseJson(b.root);
    return true;
}

}  // namespace

Json parseJson(std::string_view text) {
    if (text.size() >= kPiecesFrom) {
        Json out;
        if (readScenePieces(text, out)) return out;
    }
    {
        TreeBuilder quick;
        if (QuickReader(text, quick).read()) return std::move(quick.root);
    }
    TreeBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, true);
    return std::move(builder.root);
}

}  // namespace cl
