/*
 * Sets up the recording of levels as replays, names and prunes the replay files, and computes the
 * two digests a replay carries or is checked by. recordLevels installs the recorder, starts a
 * worker thread that hashes the content folder, and gives the recorder two callbacks: one hashes
 * the level's state, the other decides at a scene whether to start, continue or stop. On a start,
 * that callback fills the header, picks an unused file name and prunes old replays. The worker and
 * the header share contentDigest's cache, which a mutex guards.
 */
#include "setup/ReplayRecording.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "level/GamePlayScript_.h"
#include "level/Player.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/save/SaveStore.h"
#include "state/GameManager.h"

namespace cl {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kResultsScene = "Game_OverScene";
constexpr std::string_view kExtension = ".replay";

bool isGameplayScene(std::string_view scene) {
    for (ModeSelected m : kModes)
        if (gameplayScene(m) == scene) return true;
    return false;
}

// A running 64-bit FNV-1a hash: the result depends on the order of the bytes as well as their
// values. Copying a Digest saves its state, which contentDigest uses to go back.
class Digest {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 0x100000001b3ull;
    }
    template <class T>
    void add(const T& v) {
        // Hashes the value's bytes as they lie in memory, so T must be a plain value without
        // pointers or padding. Floats match only when bit for bit equal: 0.0 and -0.0 give
        // different digests.
        bytes(&v, sizeof v);
    }
    void text(std::string_view s) {
        // The length goes in first so that neighbouring texts can't run together: "ab" then "c"
        // differs from "a" then "bc".
        add(s.size());
        bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

std::string utcNow(const char* format) {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The formatted text must fit in 63 characters and its terminator; strftime leaves the
    // buffer's contents unspecified otherwise.
    char b[64];
    std::strftime(b, sizeof b, format, &tm);
    return b;
}

// The content's digest worked out beside the level's loading: a replay's header needs it as the
// level starts, and reading the whole content folder is a good share of a short level's start.
// contentDigest keeps what it works out, so the header's own call takes it from there (or waits
// for it). The engine's services go before the engine, so no thread outlives its engine.
struct DigestAhead {
    std::thread worker;
    ~DigestAhead() {
        // Destroying a thread that is still joinable would end the program.
        if (worker.joinable()) worker.join();
    }
};

}  // namespace

std::string contentDigest(const fs::path& contentDir) {
    static std::mutex mutex;
    static std::map<fs::path, std::string> known;
    // Held for the whole computation: a second caller waits here, then finds the finished digest
    // in the map. An entry stays until the process ends, so content edited meanwhile keeps its
    // first digest.
    std::lock_guard lock(mutex);
    std::error_code ec;
    fs::path key = fs::weakly_canonical(contentDir, ec);
    if (ec) key = contentDir;
    if (auto it = known.find(key); it != known.end()) return it->second;
    std::vector<std::pair<std::string, fs::path>> files;
    for (fs::recursive_directory_iterator it(contentDir, ec), end; !ec && it != end; it.increment(ec))
        // The content's notes (README.md) are for people, not read by the game: editing them must not
        // make every recorded replay stale.
        if (it->is_regular_file(ec) && it->path().extension() != ".md")
            files.emplace_back(fs::relative(it->path(), contentDir, ec).generic_string(), it->path());
    // Directory order is unspecified; sorting by relative name gives the same files the same
    // digest wherever the folder lies.
    std::sort(files.begin(), files.end());
    Digest d;
    // In pieces, as the file's size and then its bytes: a scene is megabytes, a piece 64 KB.
    std::vector<char> piece(64 * 1024);
    for (const auto& [name, path] : files) {
        d.text(name);
        std::uintmax_t size = fs::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        const Digest before = d;
        // Size, then bytes, exactly as text() does it, so this path and the fallback below agree
        // on the same contents.
        d.add(static_cast<std::size_t>(ec ? 0 : size));
        std::uintmax_t read = 0;
        while (in && !ec) {
            in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
            // The last read comes up short and ends the loop, but its bytes still count: 100 KB
            // goes in as 64 KB and then 36 KB.
            d.bytes(piece.data(), static_cast<std::size_t>(in.gcount()));
            read += static_cast<std::uintmax_t>(in.gcount());
        }
        if (ec || read != size) {
            // It changed while being read (or has no size): the bytes as they come, counted first.
            d = before;
            // Reading to the end left the stream failed, and seekg does nothing on a failed
            // stream.
            in.clear();
            in.seekg(0);
            std::string all(std::istreambuf_iterator<char>(in), {});
            d.text(all);
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(d.value()));
    return known[key] = out;
}

// A fingerprint of the level's state at this moment. Parts that don't exist are left out, not
// hashed as zero. Adding, removing or reordering a field changes every digest, so they no longer
// match those computed before.
std::uint64_t levelDigest(Engine& engine) {
    Digest d;
    d.text(engine.scenes().activeScene());
    d.add(engine.time().time);
    if (GamePlayScript_* gp = GamePlayScript_::instance(engine).get()) {
        d.add(gp->TotalTime);
        d.add(gp->levelEnded());
        if (SceneObject bus = gp->ActiveVehicle; bus.alive()) {
            d.add(bus.position());
            d.add(bus.rotation());
            if (auto* rb = bus.getComponent<RigidBody>()) {
                d.add(rb->velocity());
                d.add(rb->angularVelocity());
            }
            if (auto* p = bus.getComponentInChildren<Player>(true)) d.add(p->TotalPassenger);
        }
    }
    if (SaveStore* store = engine.services().find<SaveStore>()) {
        d.text(store->ReadString("GameOver"));
        d.add(store->ReadInt("Earning"));
        d.add(store->ReadInt("Time"));
        d.add(store->ReadInt("TotalEarning"));
    }
    return d.value();
}

fs::path replaysFolder(const fs::path& dataDir) { return dataDir / "replays"; }

// Only the marker's existence counts, "x.replay.keep" beside "x.replay"; its contents are not
// read.
bool replayKept(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::path(file.string() + ".keep"), ec);
}

std::vector<fs::path> listReplays(const fs::path& dir) {
    // Newest by the last write (two levels started in one second share the name's date), then name.
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    // A folder that doesn't exist sets ec, so the list comes back empty and nothing is thrown.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == kExtension && it->is_regular_file(ec))
            found.emplace_back(it->last_write_time(ec), it->path());
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second.filename() > b.second.filename();
    });
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

void pruneReplays(const fs::path& dir, int keep) {
    int unmarked = 0;
    for (const fs::path& f : listReplays(dir)) {
        // Marked replays are skipped before the count goes up, so they use none of the allowance.
        // With keep 2 and, newest first, A marked, B, C, D: B is 1, C is 2, and D, the third, is
        // removed.
        if (replayKept(f) || ++unmarked <= keep) continue;
        std::error_code ec;
        fs::remove(f, ec);
        if (ec) log::warn(str("replay: cannot remove ", f.string(), ": ", ec.message()));
    }
}

void recordLevels(Engine& engine, const fs::path& dataDir, const fs::path& contentDir, bool offline) {
    ReplayRecorder& rec = installReplayRecorder(engine);
    auto ahead = std::make_shared<DigestAhead>();
    // The folder is captured by value because the thread can outlive this call. An exception
    // leaving the thread would end the program, hence the catch.
    ahead->worker = std::thread([contentDir] {
        try {
            contentDigest(contentDir);
        } catch (const std::exception& e) {
            log::warn(str("replay: the content's digest could not be worked out ahead: ", e.what()));
        }
    });
    engine.services().set(std::move(ahead));
    rec.setDigest([&engine] { return levelDigest(engine); });
    fs::path dir = replaysFolder(dataDir);
    rec.setSceneCall([&engine, dir, contentDir, offline](const std::string& scene, bool recording, ReplayHeader& h,
                                                         fs::path& file) {
        using A = ReplayRecorder::SceneAction;
        // A recording under way runs on through the results scene, but none starts there.
        if (scene == kResultsScene) return recording ? A::Continue : A::Stop;
        if (!isGameplayScene(scene)) return A::Stop;
        GameManager& gm = GameManager::Instance(engine);
        SaveStore& store = engine.service<SaveStore>();
        h.version = COACHLINE_VERSION;
        // Waits if the worker is still hashing this folder, and computes the digest here if the
        // worker failed.
        h.content = contentDigest(contentDir);
        h.mode = std::string(modeName(gm.SelectedMode_));
        h.level = store.ReadInt(gm.levelIndexKey(gm.SelectedMode_));
        h.bus = store.ReadInt("Vehicle");
        h.scene = scene;
        h.started = utcNow("%Y-%m-%d %H:%M:%S UTC");
        h.offline = offline;
        std::string base = str(utcNow("%Y%m%d-%H%M%S"), "-", h.mode, "-level", h.level, "-bus", h.bus);
        file = dir / (base + std::string(kExtension));
        std::error_code ec;
        // A second start within the same second, with the same mode, level and bus, gets "-2"
        // before the extension, the next "-3".
        for (int n = 2; fs::exists(file, ec); ++n) file = dir / str(base, "-", n, kExtension);
        // One fewer than the limit, which leaves room for the replay about to be recorded.
        pruneReplays(dir, kReplaysKept - 1);
        return A::Start;
    });
}

}  // namespace cl
