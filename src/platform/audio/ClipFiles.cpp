/*
 * Checks sound files and the content that names them, reporting each fault as a short phrase, with
 * an empty string for none. A WAV is judged by walking its chunk headers, while an Ogg Vorbis file
 * is decoded to its end through libvorbisfile. The content check gathers the JSON files under two
 * folders, collects the clip names in each, turns a name into a path through AudioLibrary and
 * passes the file found to the same check. Its findings are appended to the caller's list.
 */
#include "platform/audio/ClipFiles.h"

#include <nlohmann/json.hpp>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/audio/Audio.h"
#include "platform/content/ContentLibrary.h"

namespace cl {
namespace {

// WAV numbers are little-endian. Joining single bytes works at any alignment and on any host: 44
// AC 00 00 gives 0xAC44, which is 44100.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Closes the file on every way out.
struct OggFile {
    OggVorbis_File vf{};
    bool open = false;
    explicit OggFile(const std::filesystem::path& file) { open = ov_fopen(file.string().c_str(), &vf) == 0; }
    ~OggFile() {
        // A failed ov_fopen leaves nothing to release, so only an opened file is cleared.
        if (open) ov_clear(&vf);
    }
};

// Walks the chunks in file order until the sound data, skipping kinds it does not know. The
// samples themselves are not read, only their declared size is compared with the bytes present.
std::string wavProblem(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot be read";
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return "is not a WAV file";
    bool fmt = false;
    // The bound ends the walk on a file made of a long run of small chunks.
    for (int guard = 0; guard < 64; ++guard) {
        unsigned char chunk[8];
        if (!in.read(reinterpret_cast<char*>(chunk), 8)) return "ends before its sound data";
        std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return "has a short format chunk";
            if (le16(f) != 1) return "is not PCM";
            if (le16(f + 14) != 16) return "is not 16-bit";
            if (le16(f + 2) < 1 || le32(f + 4) == 0) return "has no channels or no sample rate";
            fmt = true;
            // Chunks are padded to an even length, and 16 bytes are already read: a size of 18
            // skips 2 more, a size of 17 skips 1 and its pad byte.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!fmt) return "has sound data before its format";
            if (size == 0) return "holds no sound";
            std::streamoff at = in.tellg();
            in.seekg(0, std::ios::end);
            // More bytes than declared are fine, since other chunks may follow. A chunk declaring
            // 1000 bytes with 900 left is cut short.
            if (in.tellg() - at < static_cast<std::streamoff>(size)) return "is cut short";
            return {};
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
        if (!in) return "ends before its sound data";
    }
    return "has no sound data";
}

// Decodes block by block and throws the samples away; only the count is kept, to tell where damage
// starts and whether there was sound at all.
std::string oggProblem(const std::filesystem::path& file) {
    OggFile f(file);
    if (!f.open) return "is not an Ogg Vorbis file";
    long total = 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // Returns samples per channel, at most 4096 and often fewer, so a short block is not the
        // end; 0 is the end and a negative value a gap or damage.
        long n = ov_read_float(&f.vf, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) return "is damaged at sample " + std::to_string(total);
        total += n;
    }
    return total > 0 ? std::string() : "holds no sound";
}

}  // namespace

std::optional<double> oggLengthSeconds(const std::filesystem::path& file) {
    OggFile f(file);
    if (!f.open) return std::nullopt;
    // The -1 asks for the whole file rather than one logical stream; an error comes back negative.
    double t = ov_time_total(&f.vf, -1);
    if (t < 0.0) return std::nullopt;
    return t;
}

std::string clipFileProblem(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "no file";
    return file.extension() == ".ogg" ? oggProblem(file) : wavProblem(file);
}

namespace {

// Every "audio:NAME" string in a content file, with where it stands.
void findClipNames(const nlohmann::json& j, const nlohmann::json::json_pointer& at,
                   std::vector<std::pair<std::string, std::string>>& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        // Matches only at the start of the string: "audio:click" yields "click".
        if (s.rfind("audio:", 0) == 0) out.emplace_back(s.substr(6), at.to_string());
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) findClipNames(j[i], at / i, out);
    } else if (j.is_object()) {
        for (const auto& [k, v] : j.items()) findClipNames(v, at / k, out);
    }
}

}  // namespace

void checkNamedClips(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* sub : {"scenes", "templates"}) {
        if (!fs::is_directory(contentDir / sub, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(contentDir / sub, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
    }
    // Directory order is unspecified. Sorting keeps the place reported for a clip the same from
    // run to run.
    std::sort(files.begin(), files.end());
    std::set<std::string> seen;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that does not parse is reported by the scene checks already.
        nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, true);
        if (j.is_discarded()) continue;
        std::vector<std::pair<std::string, std::string>> named;
        findClipNames(j, nlohmann::json::json_pointer(), named);
        const std::string rel = fs::relative(file, contentDir, ec).generic_string();
        for (const auto& [name, pointer] : named) {
            // The name is marked before its file is looked at, so a clip is decoded once however
            // many places name it, and a bad one is reported once.
            if (!seen.insert(name).second) continue;
            const fs::path clip = AudioLibrary::fileFor(contentDir, name);
            std::string problem;
            // The order matters: an empty path means the name itself was refused, and the file is
            // opened only once it is known to exist.
            if (clip.empty()) problem = "'" + name + "' is not a usable clip name";
            else if (!fs::is_regular_file(clip, ec)) problem = "no file for clip '" + name + "' (audio/" + name + ".wav or .ogg)";
            else if (std::string why = clipFileProblem(clip); !why.empty())
                problem = "clip '" + name + "': audio/" + clip.filename().string() + " " + why;
            if (!problem.empty()) problems.push_back({rel, pointer, problem});
        }
    }
}

}  // namespace cl
