/*
 * Turns the designer's JSON file into ad designs, all or nothing. readHouseAdDesigns() parses the
 * text and walks it with a Reader, which appends what it finds wrong to the caller's problem list
 * and carries on, so one pass can report several mistakes. If the list has grown by the end, the
 * built-in designs are returned in place of what was read. The game's loader logs the problems,
 * while the content check passes a sprite folder as well, so that pictures are looked up on disk.
 */
#include "platform/ads/HouseAdDesigns.h"

#include <array>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace cl {

namespace fs = std::filesystem;

namespace {

// 1 MiB, the size limit handed to readTextFile().
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Collects a field reader's complaints at the pointer being read.
class Reader : public ContentContext {
public:
    // Keeps a reference to the caller's list, which must outlive the reader.
    explicit Reader(std::vector<ContentProblem>& problems) : problems_(problems) {}
    void error(const std::string& message) override { problems_.push_back({kHouseAdsFile, at, message}); }
    // Designs hold names, texts and colours and refer to no scene objects, so requests to resolve
    // one later are dropped.
    void laterObject(const std::string&, std::function<void(SceneObject)>) override {}
    void laterComponent(const std::string&, std::string_view, std::function<bool(Component*)>,
                        std::function<void(Component*)>) override {}
    // JSON pointer of the value being read. error() reports at this place, so it has to be set
    // before a codec runs.
    std::string at;

    // An object's field: absent keeps the default, unless it is required.
    template <class T>
    void field(const Json& object, const std::string& where, const char* key, T& out, bool required = false) {
        // For example "/banners/0" and "headline" give "/banners/0/headline". A missing required
        // field is reported at the object instead, as the field itself has no place in the file.
        // Required means only that the key is there; an empty text is not caught by this test.
        at = where + "/" + key;
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) problems_.push_back({kHouseAdsFile, where, std::string("needs \"") + key + "\""});
            return;
        }
        FieldCodec<T>::read(out, *it, *this);
    }

    bool isObject(const Json& j, const std::string& where) {
        if (j.is_object()) return true;
        problems_.push_back({kHouseAdsFile, where, "expected an object"});
        return false;
    }

    // Each element of a list under key, as objects; an absent list is empty.
    template <class Each>
    void list(const Json& object, const std::string& where, const char* key, Each each) {
        auto it = object.find(key);
        if (it == object.end()) return;
        std::string here = where + "/" + key;
        if (!it->is_array()) {
            problems_.push_back({kHouseAdsFile, here, "expected a list"});
            return;
        }
        // An element that is not an object is reported and skipped, and the rest are still read.
        for (std::size_t i = 0; i < it->size(); ++i) {
            std::string item = here + "/" + std::to_string(i);
            if (isObject((*it)[i], item)) each((*it)[i], item);
        }
    }

    void picture(const Json& object, const std::string& where, std::string& out, const fs::path& spriteDir) {
        // The name is checked in every case, the file only when a sprite folder is given.
        field(object, where, "picture", out);
        if (out.empty()) return;
        at = where + "/picture";
        // A sprite is a plain name in the sprite folder: nothing in it may lead elsewhere.
        if (out.find_first_of("/\\") != std::string::npos || out == "." || out == "..") {
            error("'" + out + "' is not a sprite name");
            // Cleared so that a rejected name is not kept in the design.
            out.clear();
            return;
        }
        if (spriteDir.empty()) return;
        fs::path file = spriteDir / (out + ".png");
        // With an error code a file system failure counts as a missing picture instead of
        // throwing.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error("no picture sprites/" + out + ".png");
            return;
        }
        // Compares the eight-byte PNG signature only; the picture is not decoded. A file shorter
        // than that fails the read and is reported too.
        std::array<char, 8> head{};
        std::ifstream in(file, std::ios::binary);
        in.read(head.data(), head.size());
        static constexpr std::array<char, 8> kPng{'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
        if (!in || head != kPng) error("sprites/" + out + ".png is not a PNG picture");
    }

private:
    std::vector<ContentProblem>& problems_;
};

HouseAdDesign readDesign(Reader& r, const Json& j, const std::string& where, const fs::path& spriteDir) {
    HouseAdDesign d;
    r.field(j, where, "name", d.name);
    r.picture(j, where, d.picture, spriteDir);
    // The one required field. The others keep the defaults of HouseAdDesign when absent.
    r.field(j, where, "headline", d.headline, true);
    r.field(j, where, "line", d.line);
    r.field(j, where, "button", d.button);
    r.field(j, where, "background", d.background);
    r.field(j, where, "accent", d.accent);
    return d;
}

const HouseAdDesign& inTurn(const std::vector<HouseAdDesign>& list, int turn) {
    // Static because a reference to it is returned.
    static const HouseAdDesign fallback = builtInHouseAdDesigns().banners.front();
    if (list.empty()) return fallback;
    auto n = static_cast<int>(list.size());
    // The second addition and remainder keep a negative turn in the list: with three designs, turn
    // -1 gives -1 + 3 = 2, the last one.
    return list[static_cast<std::size_t>(((turn % n) + n) % n)];
}

}  // namespace

const HouseAdDesign& HouseAdDesigns::banner(int turn) const { return inTurn(banners, turn); }
const HouseAdDesign& HouseAdDesigns::interstitial(int turn) const { return inTurn(interstitials, turn); }

HouseAdDesigns builtInHouseAdDesigns() {
    HouseAdDesigns d;
    HouseAdDesign plain;
    plain.name = "built-in";
    plain.headline = "Coachline";
    plain.line = "Drive the bus, keep the timetable";
    // Must hold at least one banner, as inTurn() takes the first for its fallback.
    d.banners = {plain};
    d.interstitials = {plain};
    d.video.headline = plain.headline;
    return d;
}

HouseAdDesigns readHouseAdDesigns(const fs::path& contentDir, std::vector<ContentProblem>& problems,
                                  const fs::path& spriteDir) {
    fs::path file = contentDir / kHouseAdsFile;
    std::error_code ec;
    // Having no file is allowed and adds no problem.
    if (!fs::exists(file, ec)) return builtInHouseAdDesigns();
    // The caller's list may already hold problems from elsewhere, so only growth beyond this count
    // speaks against this file.
    std::size_t before = problems.size();
    std::string text;
    if (auto why = readTextFile(file, kMaxFileBytes, text)) {
        problems.push_back({kHouseAdsFile, "", "cannot read: " + *why});
        return builtInHouseAdDesigns();
    }
    // The last two arguments turn exceptions off, so bad text gives a discarded value, and let the
    // file contain comments.
    Json root = Json::parse(text, nullptr, false, true);
    if (root.is_discarded()) {
        problems.push_back({kHouseAdsFile, "", "not JSON"});
        return builtInHouseAdDesigns();
    }
    Reader r(problems);
    HouseAdDesigns out;
    if (!r.isObject(root, "")) return builtInHouseAdDesigns();
    r.list(root, "", "banners", [&](const Json& j, const std::string& at) {
        out.banners.push_back(readDesign(r, j, at, spriteDir));
    });
    r.list(root, "", "interstitials", [&](const Json& j, const std::string& at) {
        out.interstitials.push_back(readDesign(r, j, at, spriteDir));
    });
    // The video is optional, but once present it needs a headline.
    if (auto v = root.find("video"); v != root.end() && r.isObject(*v, "/video")) {
        r.field(*v, "/video", "headline", out.video.headline, true);
        r.field(*v, "/video", "button", out.video.button);
        r.field(*v, "/video", "background", out.video.background);
        r.field(*v, "/video", "accent", out.video.accent);
        r.list(*v, "/video", "slides", [&](const Json& j, const std::string& at) {
            HouseAdSlide s;
            r.picture(j, at, s.picture, spriteDir);
            r.field(j, at, "caption", s.caption);
            out.video.slides.push_back(std::move(s));
        });
    }
    // Tested after everything has been read, so the caller gets the full set of problems and not
    // just the first.
    if (problems.size() > before) return builtInHouseAdDesigns();
    // A valid file may leave parts out; a list or video headline that is still empty is filled
    // from the built-in designs.
    HouseAdDesigns plain = builtInHouseAdDesigns();
    if (out.banners.empty()) out.banners = plain.banners;
    if (out.interstitials.empty()) out.interstitials = plain.interstitials;
    if (out.video.headline.empty()) out.video.headline = plain.video.headline;
    return out;
}

HouseAdDesigns loadHouseAdDesigns(const fs::path& contentDir) {
    std::vector<ContentProblem> problems;
    // No sprite folder is passed, so a missing picture file is not noticed here and does not cost
    // the game its designs.
    HouseAdDesigns designs = readHouseAdDesigns(contentDir, problems);
    for (const ContentProblem& p : problems) log::warn(str("house ads: ", p.text()));
    if (!problems.empty()) log::warn("house ads: showing the built-in design");
    return designs;
}

void checkHouseAdDesigns(const fs::path& contentDir, std::vector<ContentProblem>& problems) {
    // Only the problems matter here; the returned designs are discarded.
    readHouseAdDesigns(contentDir, problems, contentDir / "sprites");
}

}  // namespace cl
