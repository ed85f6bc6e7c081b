// Replays as players and the suite use them: every level recorded as it is played, played back to
// the same result and digests, refused when the game or its content is another, read as far as a
// damaged file is whole; and the committed recordings of every off-road and parking level, which
// hold the levels still.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "platform/replay/ReplayFile.h"
#include "players/Replay.h"
#include "setup/ReplayRecording.h"
#include "support/ContentCounts.h"
#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl {
namespace {

namespace fs = std::filesystem;
using test::runCoachline;

const fs::path kContent = COACHLINE_SOURCE_CONTENT_DIR;
const fs::path kReplays = fs::path(COACHLINE_SOURCE_DIR) / "tests" / "replays";

// The wall clock is the one part of a result line that may differ from run to run.
std::string withoutWallClock(const std::string& text) {
    // Removes the field with its leading space, so two lines that differ only in it become equal
    // strings.
    return std::regex_replace(text, std::regex(" wall_seconds=[0-9.]+"), "");
}

// Gives the first result line without its newline, or an empty string when there is none. Two
// outputs without a result would therefore compare equal, so check the exit code before comparing.
std::string resultOf(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("result: [^\n]*")) ? withoutWallClock(m.str()) : "";
}

struct Replayed {
    int code = -1;
    std::string out, err;
};

// Plays the file inside the test's own process, which keeps the many replays here quick to start.
// The code is 0 when the digests match, 1 when the game goes another way and 2 when the file is
// refused.
Replayed replayInProcess(const fs::path& file, const fs::path& content = kContent) {
    std::ostringstream out, err;
    Replayed r;
    r.code = runReplayFile(file, content, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<fs::path> recordingsIn(const fs::path& dataDir) { return listReplays(replaysFolder(dataDir)); }

TEST(CommittedReplays, EveryOffroadAndParkingLevelReplaysToItsDigests) {
    for (ModeSelected mode : {ModeSelected::OffroadWorld, ModeSelected::Parking}) {
        // The count comes from the content, not from the recordings, so a level added without a
        // recording fails below. A count of zero would let the loop pass without playing anything,
        // hence the check on it.
        int levels = test::contentChoices(mode).levels;
        EXPECT_GT(levels, 0);
        for (int level = 0; level < levels; ++level) {
            fs::path file = kReplays / (std::string(modeName(mode)) + "-level" + std::to_string(level) + ".replay");
            SCOPED_TRACE(file.string());
            ASSERT_TRUE(fs::exists(file)) << "no recording of this level: run ./scripts/record-replays";
            Replayed r = replayInProcess(file);
            EXPECT_EQ(r.code, 0) << r.out << r.err
                                 << "(after a change to content or to how the game plays, run ./scripts/record-replays)";
            EXPECT_NE(r.out.find("outcome=LevelComplete"), std::string::npos) << r.out;
            // The pattern wants a first digit from 1 to 9, so a recording that holds no digests at
            // all does not pass as a match.
            EXPECT_TRUE(std::regex_search(r.out, std::regex("replay: matched [1-9][0-9]* digests"))) << r.out;
            // A recording that is cut short still gives exit code 0, so the code alone would not
            // show that a committed file has lost its end.
            EXPECT_EQ(r.out.find("ends early"), std::string::npos) << r.out;
        }
    }
}

TEST(Replay, OneChangedByteOfContentIsRefusedWithOneLineNamingTheDigests) {
    test::TempDir dir;
    fs::path content = dir / "content";
    // The damage is done to a copy, because the other tests read the source content.
    fs::copy(kContent, content, fs::copy_options::recursive);
    fs::path file = content / "build.json";
    std::string bytes = test::readFile(file);
    ASSERT_FALSE(bytes.empty());
    // Flips a single bit in the middle of the file. The size stays the same, so only a digest over
    // the bytes themselves can notice.
    bytes[bytes.size() / 2] ^= 0x20;
    test::writeFile(file, bytes);

    fs::path replay = kReplays / "offroad-level0.replay";
    std::string why;
    auto data = decodeReplay(test::readFile(replay), why);
    ASSERT_TRUE(data) << why;
    auto r = runCoachline({"--content", content.string(), "replay", replay.string()});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    // An empty stdout means the refusal comes before any of the level is played or reported.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("recorded on content fnv1a64 " + data->header.content), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("this content is fnv1a64 " + contentDigest(content)), std::string::npos) << r.err;
    // Guards the test itself: if the changed byte did not move the digest, the refusal above would
    // have some other cause.
    EXPECT_NE(contentDigest(content), data->header.content);
}

TEST(Replay, EditingTheContentNotesKeepsTheDigest) {
    test::TempDir dir;
    fs::path content = dir / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    std::string before = contentDigest(content);
    test::writeFile(content / "README.md", test::readFile(content / "README.md") + "\nA note.\n");
    test::TempDir other;
    // The edited content is measured in a second copy under another folder, so the digest may
    // depend neither on the notes nor on where the content lies.
    fs::copy(content, other / "content", fs::copy_options::recursive);
    EXPECT_EQ(contentDigest(other / "content"), before);
}

TEST(Replay, ARecordingOfAnotherGameVersionIsRefused) {
    test::TempDir dir;
    std::string why;
    auto data = decodeReplay(test::readFile(kReplays / "parking-level0.replay"), why);
    ASSERT_TRUE(data) << why;
    // Only the version differs and the file is encoded anew, so it is whole and the refusal can
    // come only from the version check.
    data->header.version = "0.0.1";
    test::writeFile(dir / "old.replay", ReplayEncoder::encodeAll(*data));
    Replayed r = replayInProcess(dir / "old.replay");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("recorded by coachline 0.0.1, this is " COACHLINE_VERSION), std::string::npos) << r.err;
}

TEST(Replay, AnAutoplayRecordingReplaysToTheSameResultLineInEveryProcess) {
    test::TempDir data;
    auto played = runCoachline({"autoplay", "--mode", "parking", "--level", "1", "--data-dir", data.path().string()});
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    auto files = recordingsIn(data.path());
    // One level played must leave exactly one recording. Its name is built from date, time, mode,
    // level and bus, and the listing below is searched for that same name.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_search(files[0].filename().string(),
                                  std::regex("^[0-9]{8}-[0-9]{6}-parking-level1-bus0\\.replay$")))
        << files[0];

    auto first = runCoachline({"replay", files[0].string()});
    auto second = runCoachline({"replay", files[0].string()});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    // The result is compared with the run that made the recording. The next check compares two
    // replays over their whole output, so something that varies between processes shows up even
    // outside the result line.
    EXPECT_EQ(resultOf(first.out), resultOf(played.out));
    EXPECT_EQ(withoutWallClock(first.out), withoutWallClock(second.out));
    EXPECT_TRUE(std::regex_search(first.out, std::regex("replay: matched [1-9][0-9]* digests, state [0-9a-f]{16}")))
        << first.out;

    auto list = runCoachline({"replay", "--list", "--data-dir", data.path().string()});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find(files[0].filename().string() + "\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("parking level 1 bus 0"), std::string::npos) << list.out;
}

// A disk that fills up while a level is recorded stops the recording, not the game; what was
// written before still plays.
TEST(Replay, AFullDiskEndsTheRecordingAndTheLevelPlaysOn) {
    test::TempDir data;
    auto r = test::runCoachlineOnAFullDisk(
        {"--log-level", "warn", "autoplay", "--mode", "offroad", "--level", "0", "--data-dir", data.path().string()},
        12000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("outcome=LevelComplete"), std::string::npos) << r.err;
    std::string log = test::readFile(data / "coachline.log");
    EXPECT_NE(log.find("recording stops"), std::string::npos) << log;
    auto files = recordingsIn(data.path());
    ASSERT_EQ(files.size(), 1u);
    Replayed played = replayInProcess(files[0]);
    // Code 0 together with the early end is the rule for a recording that stops midway: it
    // succeeds when every digest it does hold is matched.
    EXPECT_EQ(played.code, 0) << played.out << played.err;
    EXPECT_NE(played.out.find("ends early"), std::string::npos) << played.out;
}

// A kill or a bad disk leaves a file cut short or with a changed byte: what is whole still plays.
TEST(Replay, ACutOrDamagedFileReplaysAsFarAsItIsWholeAndSaysWhereItEnds) {
    const std::string whole = test::readFile(kReplays / "offroad-level0.replay");
    std::string why;
    auto full = decodeReplay(whole, why);
    ASSERT_TRUE(full) << why;
    // Finds the newline before the checksum line. Half of this offset therefore lies inside the
    // header text the checksum follows, and cutting at headerEnd + 1 keeps that text but drops the
    // checksum.
    std::size_t headerEnd = whole.find("\nheader fnv1a64 ");
    ASSERT_NE(headerEnd, std::string::npos);

    struct Case {
        const char* name;
        std::string bytes;
        int code;
        const char* says;
    };
    std::string flipped = whole;
    // Three fifths of the way in is far past the header, so the frames before the changed byte can
    // still be played.
    flipped[whole.size() * 3 / 5] ^= 0x01;
    std::string badHeader = whole;
    badHeader[headerEnd / 2] ^= 0x01;
    // Code 0 is for files with a whole header, which play up to the damage. Code 2 is for files
    // whose header cannot be relied on, or that are no replay at all, and none of those is played.
    const Case cases[] = {
        {"cut in half", whole.substr(0, whole.size() / 2), 0, "ends early: the file is cut off at byte"},
        {"one byte changed", flipped, 0, "ends early: the file is damaged at byte"},
        {"no end record", whole.substr(0, whole.size() - 3), 0, "ends early: the file is cut off"},
        {"a damaged header", badHeader, 2, "the header is damaged"},
        {"the header alone", whole.substr(0, headerEnd + 1), 2, "the header is damaged"},
        {"not a replay", "coachline save 1\n", 2, "not a replay file"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(dir / "file.replay", c.bytes);
        Replayed r = replayInProcess(dir / "file.replay");
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        // A refusal is written to stderr, while an early end is part of the normal report on
        // stdout, so the code decides which stream to search.
        EXPECT_NE((c.code ? r.err : r.out).find(c.says), std::string::npos) << r.out << r.err;
        if (c.code != 0) continue;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.out, m, std::regex("matched ([0-9]+) digests"))) << r.out;
        std::size_t matched = std::stoul(m[1]);
        EXPECT_GT(matched, 0u);
        // Equality is allowed, because a file that lacks only the last bytes of its end record may
        // still hold every digest.
        EXPECT_LE(matched, full->digests());
    }
}

// A recording whose input no longer gives its digests (a steering value changed halfway) is
// caught at the first digest after the change, and says where.
TEST(Replay, AChangedInputIsCaughtAtTheFirstDigestAfterIt) {
    std::string why;
    auto data = decodeReplay(test::readFile(kReplays / "offroad-level0.replay"), why);
    ASSERT_TRUE(data) << why;
    // Zero stands for nothing found yet. The search starts a third of the way in, so a real index
    // is above zero: with 3000 frames it begins at 1000. The break leaves the events, and the
    // condition on changed then ends the outer loop, so exactly one event is altered.
    std::size_t changed = 0;
    for (std::size_t i = data->frames.size() / 3; i < data->frames.size() && !changed; ++i)
        for (ReplayEvent& e : data->frames[i].before)
            if (e.kind == ReplayEvent::Kind::Drive && e.flag && e.vehicle.steer != 0.0f) {
                e.vehicle.steer = -e.vehicle.steer;
                changed = i;
                break;
            }
    ASSERT_GT(changed, 0u) << "the recording has no steering to change";
    test::TempDir dir;
    test::writeFile(dir / "changed.replay", ReplayEncoder::encodeAll(*data));
    Replayed r = replayInProcess(dir / "changed.replay");
    // Code 1 means the file was accepted and played but the game diverged, unlike the 2 of a file
    // that is refused.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("differs from the recording at frame ([0-9]+)"))) << r.out;
    std::size_t at = std::stoul(m[1]);
    // The frames before the change are untouched, so an earlier difference would mean that the
    // replay itself does not repeat. With changed at 1000, the reported frame has to lie from 1000
    // to 1119.
    EXPECT_GE(at, changed);
    // Digests come once a second; a flipped steer takes a few frames to move the bus measurably,
    // so the difference shows at the first or second digest after it.
    EXPECT_LT(at, changed + 120) << "digests come once a second";
}

// Every play script records its levels; each recording plays back to its digests.
TEST(Replay, WhatScriptsDoToTheGameIsRecordedAndPlaysBack) {
    const fs::path scripts = COACHLINE_TEST_SCRIPTS_DIR;
    int recordings = 0;
    for (const auto& entry : fs::directory_iterator(scripts)) {
        if (entry.path().extension() != ".txt") continue;
        std::string first = test::readFile(entry.path());
        // Only the first line can name another content folder. In a file without a newline, find
        // gives npos and substr keeps the whole text.
        first = first.substr(0, first.find('\n'));
        fs::path content = kContent;
        const std::string tag = "# content: ";
        // The path after the tag is relative to the scripts folder, not to the working directory.
        // A tag of ../x in tests/scripts resolves to tests/x.
        if (first.rfind(tag, 0) == 0) content = fs::weakly_canonical(scripts / first.substr(tag.size()));
        test::TempDir data;
        auto ran = runCoachline({"--content", content.string(), "script", entry.path().string(), "--data-dir",
                                 data.path().string()});
        ASSERT_EQ(ran.exitCode, 0) << entry.path() << ran.err;
        for (const fs::path& f : recordingsIn(data.path())) {
            SCOPED_TRACE(entry.path().filename().string() + ": " + f.filename().string());
            // The replay needs the same content the script ran on, since a recording is refused on
            // content with another digest.
            Replayed r = replayInProcess(f, content);
            EXPECT_EQ(r.code, 0) << r.out << r.err;
            ++recordings;
        }
    }
    // A script may leave no recording and still pass the loop, so the total shows that recordings
    // were really made and played.
    EXPECT_GT(recordings, 3);
}

TEST(Replay, WhatItCannotPlayGetsOneLineAndExitTwo) {
    test::TempDir dir;
    const std::string file = (kReplays / "parking-level0.replay").string();
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case must fail before anything plays: a missing file name, a window option without the
    // window, a missing file, a folder in place of a file, and a missing file to mark as kept.
    const Case cases[] = {
        {{"replay"}, "replay needs a FILE (or --list)"},
        {{"replay", file, "--speed", "2"}, "--speed and --from go with --window"},
        {{"replay", (dir / "missing.replay").string()}, "not a readable file"},
        {{"replay", dir.path().string()}, "not a readable file"},
        {{"replay", "--keep", (dir / "missing.replay").string()}, "not a readable file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto r = runCoachline(c.args);
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Replay, OnlyTheNewestFiftyAreKeptBesideTheOnesMarkedToKeep) {
    test::TempDir dir;
    for (int i = 0; i < 55; ++i) {
        char name[64];
        // The seconds are padded to two digits, so sorting by name gives the order of time:
        // without the padding, 10 would sort before 9. The content is one letter, as neither the
        // listing nor the pruning needs a playable file.
        std::snprintf(name, sizeof name, "20260101-0000%02d-offroad-level0-bus0.replay", i);
        test::writeFile(dir / name, "x");
    }
    // A recording is marked by an empty file with its name plus .keep. One marker is written by
    // hand here and one by the command below, and both must protect their recording.
    test::writeFile(dir / "20260101-000001-offroad-level0-bus0.replay.keep", "");
    test::writeFile(dir / "notes.txt", "mine");
    auto kept = runCoachline({"replay", "--keep", (dir / "20260101-000003-offroad-level0-bus0.replay").string()});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    pruneReplays(dir.path());
    auto left = listReplays(dir.path());
    // Marked recordings do not count towards the fifty. Of the 55, numbers 1 and 3 are marked,
    // which leaves 53 others. The newest fifty of those are 54 down to 5, so 0, 2 and 4 are
    // deleted and 50 + 2 = 52 remain. The markers and the notes are not listed.
    ASSERT_EQ(left.size(), 52u);
    EXPECT_EQ(left.front().filename(), "20260101-000054-offroad-level0-bus0.replay");  // newest first
    EXPECT_EQ(left[49].filename(), "20260101-000005-offroad-level0-bus0.replay");
    EXPECT_EQ(left[50].filename(), "20260101-000003-offroad-level0-bus0.replay");  // kept
    EXPECT_EQ(left[51].filename(), "20260101-000001-offroad-level0-bus0.replay");
    // Pruning must delete nothing but recordings, even when the player keeps other files in the
    // folder.
    EXPECT_TRUE(fs::exists(dir / "notes.txt"));
}

}  // namespace
}  // namespace cl
