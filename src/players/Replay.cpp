/*
 * Checks a recording, plays it on a game of its own and turns the outcome into an exit code.
 * runReplayFile() takes the data from loadReplay(), hands it to a ReplaySession, calls begin()
 * once and then step() until the player is done, passing a level digest function on each step. The
 * session's constructor relies on the mode and scene checks made by loadReplay(). The session
 * holds only a reference to the ReplayData, so that data must outlive it.
 */
#include "players/Replay.h"

#include <chrono>
#include <fstream>
#include <iomanip>
#include <ostream>

#include "level/GamePlayScript_.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TempFolder.h"
#include "platform/core/TextFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/save/SaveStore.h"
#include "setup/GameSetup.h"
#include "setup/ReplayRecording.h"
#include "state/GameManager.h"

namespace cl {
namespace fs = std::filesystem;

namespace {

// A key that is absent or saved as another type counts as 0; the first match wins.
int savedInt(const ReplayHeader& h, std::string_view key) {
    for (const SaveEntry& e : h.saved)
        if (e.key == key && e.type == SaveType::Int) return e.intValue;
    return 0;
}

std::string hex(std::uint64_t v) {
    // Sixteen digits and the closing null; 255 prints as 00000000000000ff.
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

std::optional<ReplayData> loadReplay(const fs::path& file, const fs::path& contentDir, std::string& why) {
    std::error_code ec;
    std::string name = printable(file.string());
    if (!fs::is_regular_file(file, ec)) {
        why = str(name, ": not a readable file");
        return std::nullopt;
    }
    // On an error file_size() gives the largest possible value, so a file whose size cannot be
    // read is refused here too.
    if (fs::file_size(file, ec) > kMaxReplayBytes) {
        why = str(name, ": larger than a replay can be (", kMaxReplayBytes >> 20, " MB)");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end of file, which ends up
    // here.
    if (!in && !in.eof()) {
        why = str(name, ": cannot be read");
        return std::nullopt;
    }
    std::string problem;
    auto data = decodeReplay(bytes, problem);
    if (!data) {
        why = str(name, ": ", problem);
        return std::nullopt;
    }
    const ReplayHeader& h = data->header;
    if (h.version != COACHLINE_VERSION) {
        why = str(name, ": recorded by coachline ", printable(h.version), ", this is ", COACHLINE_VERSION);
        return std::nullopt;
    }
    std::string digest = contentDigest(contentDir);
    if (h.content != digest) {
        why = str(name, ": recorded on content fnv1a64 ", printable(h.content), ", this content is fnv1a64 ", digest,
                  " (re-record it on this content)");
        return std::nullopt;
    }
    // A known mode must also lead to the scene in the header. This test lets later code
    // dereference parseModeName() without testing it again.
    auto mode = parseModeName(h.mode);
    if (!mode || gameplayScene(*mode) != h.scene) {
        why = str(name, ": no level of this game (mode ", printable(h.mode), ", scene ", printable(h.scene), ")");
        return std::nullopt;
    }
    return data;
}

ReplaySession::ReplaySession(const ReplayData& data, const fs::path& contentDir)
    : data_(data), folder_(std::make_unique<TempFolder>("coachline-replay")), engine_(std::make_unique<Engine>()) {
    GameSetupOptions g;
    g.dataDir = folder_->path();
    g.contentDir = contentDir;
    g.offline = data.header.offline;
    installGame(*engine_, g);
    GameManager::Instance(*engine_).SelectedMode_ = *parseModeName(data.header.mode);
    player_ = std::make_unique<ReplayPlayer>(*engine_, data_);
}

// The player refers to the engine, so it goes first. The temporary folder is the engine's data
// folder and is declared before it, so it is removed last.
ReplaySession::~ReplaySession() {
    player_.reset();
    if (engine_) engine_->shutdown();
    engine_.reset();
}

void ReplaySession::begin() { player_->begin(); }

void ReplaySession::step() {
    Engine& e = *engine_;
    player_->step([&e] { return levelDigest(e); });
}

// The header's clock reading is the zero point: a header at 12.0 and a clock at 15.5 give 3.5 s.
double ReplaySession::secondsPlayed() const { return engine_->time().unscaledTime - data_.header.unscaledTime; }

void ReplaySession::playTo(double seconds) {
    while (!player_->done() && secondsPlayed() < seconds) step();
}

bool ReplaySession::levelEnded() {
    // Without a gameplay script, only leaving the recorded scene counts as the end.
    GamePlayScript_* gp = GamePlayScript_::instance(*engine_).get();
    return (gp && gp->levelEnded()) || engine_->scenes().activeScene() != data_.header.scene;
}

AutoplayOptions ReplaySession::resultOptions() const {
    AutoplayOptions o;
    o.mode = *parseModeName(data_.header.mode);
    o.level = data_.header.level;
    o.bus = data_.header.bus;
    return o;
}

AutoplayResult ReplaySession::result(double wallSeconds) {
    SaveStore& store = engine_->service<SaveStore>();
    GameManager& gm = GameManager::Instance(*engine_);
    AutoplayOptions o = resultOptions();
    AutoplayResult r;
    r.outcome = levelEnded() ? store.ReadString("GameOver") : "";
    r.balance = store.ReadInt("TotalEarning");
    // A balance of 500 saved in the header and 650 now gives 150 paid.
    r.paid = r.balance - savedInt(data_.header, "TotalEarning");
    r.unlocked = store.ReadInt(gm.levelUnlockedKey(o.mode));
    r.simSeconds = engine_->time().unscaledTime;
    r.frames = static_cast<long>(player_->framesPlayed());
    r.wallSeconds = wallSeconds;
    return r;
}

int runReplayFile(const fs::path& file, const fs::path& contentDir, std::ostream& out, std::ostream& err) {
    // Started before loading, so the wall time includes reading, decoding and setting up.
    auto wallStart = std::chrono::steady_clock::now();
    std::string why;
    auto data = loadReplay(file, contentDir, why);
    if (!data) {
        err << "coachline: " << why << '\n';
        return 2;
    }
    ReplaySession session(*data, contentDir);
    session.begin();
    ReplayPlayer& player = session.player();
    while (!player.done()) session.step();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << resultLine(session.resultOptions(), session.result(wall)) << '\n';
    std::string name = printable(file.string());
    // The result line is already out by now, even for a mismatch. A mismatch returns before the
    // note on an early end.
    if (const auto& m = player.mismatch()) {
        out << "replay: the state differs from the recording at frame " << m->frame << " (" << std::fixed
            << std::setprecision(2) << m->seconds << " s of play): recorded " << hex(m->recorded) << ", replayed "
            << hex(m->replayed) << "; " << player.digestsMatched() << " digests matched before it\n";
        return 1;
    }
    out << "replay: matched " << player.digestsMatched() << " digests, state " << hex(levelDigest(session.engine()))
        << " after frame " << player.framesPlayed() << '\n';
    // A recording that was cut short but matched as far as it goes still exits with 0.
    if (!data->complete)
        out << "replay: " << name << " ends early: " << data->ending << ", " << std::fixed << std::setprecision(2)
            << session.secondsPlayed() << " s of play replayed\n";
    return 0;
}

}  // namespace cl
