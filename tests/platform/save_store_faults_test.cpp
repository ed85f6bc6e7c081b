// The store against what a real folder can hold: things that are not save files where the save
// file should be, folders at the store's own names, a disk that refuses every save, and readers
// that must leave everything as they found it.
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <sys/stat.h>

#include "save_store_faults.h"

namespace cl::test {
namespace {

std::size_t linesWith(std::string_view text) {
    std::size_t n = 0;
    for (const std::string& line : log::recent()) n += line.find(text) != std::string::npos;
    return n;
}

// Everything under DIR, with each file's bytes ("<dir>" for a folder, "<other>" for the rest).
std::map<std::string, std::string> folderContents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = fs::relative(e.path(), dir).string();
        if (e.is_symlink() || (!e.is_regular_file() && !e.is_directory())) out[name] = "<other>";
        else if (e.is_directory()) out[name] = "<dir>";
        else out[name] = readFile(e.path());
    }
    return out;
}

// None of these is a save file; each must be set aside like a damaged one, without hanging on a
// pipe or reading a device until memory runs out, and the backup loaded.
TEST_F(DamagedSaveTest, OnlyARegularFileOfASaneSizeIsRead) {
    struct Case {
        const char* name;
        void (*make)(const fs::path& at);
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"a folder", [](const fs::path& at) { fs::create_directories(at / "inside"); }},
        {"a link to an endless device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
        {"a file larger than any save", [](const fs::path& at) {
             writeFile(at, "coachline save 1\n");
             fs::resize_file(at, SaveStore::kMaxFileBytes + 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : filesInDir()) fs::remove_all(dir_.path() / name);
        c.make(mainFile());
        writeFile(backupFile(), goodBackup_);
        log::clearRecent();

        SaveStore store(dir_.path());
        EXPECT_EQ(store.entries(), older_);
        EXPECT_TRUE(log::contains("cannot be read")) << "no log line for " << c.name;
        EXPECT_TRUE(log::contains("loaded the backup"));
        auto files = filesInDir();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "save.bak");
        EXPECT_TRUE(files[1].starts_with("save.txt.damaged-")) << files[1];
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(decoded(mainFile()), older_);
    }
}

// A read that throws (out of memory, mostly) is a file that cannot be read, not the end of
// loading: the backup is still tried.
class ThrowingReads : public FaultyFileSystem {
public:
    std::error_code readFile(const Path& f, std::string& out, std::size_t maxBytes) override {
        if (f.filename() == "save.txt") throw std::bad_alloc();
        return FaultyFileSystem::readFile(f, out, maxBytes);
    }
};

TEST_F(DamagedSaveTest, AReadThatThrowsIsTreatedLikeADamagedFile) {
    ThrowingReads throwing;
    SaveStore store(dir_.path(), &throwing);
    EXPECT_EQ(store.entries(), older_);
    EXPECT_TRUE(log::contains("cannot be read (std::bad_alloc)"));
    EXPECT_FALSE(fs::exists(mainFile()));
    EXPECT_EQ(readFile(backupFile()), goodBackup_);
}

// Neither file could be read nor set aside (a passing I/O error): the store starts empty, and
// what it saves from then on did not come from a good load, so it must never become the backup.
TEST_F(DamagedSaveTest, ABackupThatCouldNotBeReadIsNeverReplaced) {
    FaultyFileSystem faulty;
    faulty.refuse("readFile", std::errc::io_error);
    faulty.refuse("rename", std::errc::io_error);
    SaveStore store(dir_.path(), &faulty);
    faulty.allow();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(log::contains("is left as it is"));
    for (int32_t n = 1; n <= 3; ++n) {
        store.WriteInt("n", n);
        ASSERT_TRUE(store.Flush());
    }
    store.close();
    EXPECT_EQ(readFile(backupFile()), goodBackup_);
    EXPECT_EQ(decoded(mainFile()), (std::vector<SaveEntry>{intEntry("n", 3)}));
}

// A folder at one of the store's own names, there before the game starts or made while it runs,
// must not stop saves for ever; it is moved out of the way with everything in it.
TEST_F(SaveStoreTest, FoldersAtTheStoresOwnNamesDoNotStopSaving) {
    const std::pair<const char*, bool> cases[] = {
        {"save.txt.tmp", false}, {"save.txt.tmp", true}, {"save.bak.tmp", false},
        {"save.bak.tmp", true},  {"save.bak", false},    {"save.bak", true},
        {"save.txt", false},  // while running it would replace the save itself
    };
    for (auto [name, whileRunning] : cases) {
        {
            SCOPED_TRACE(std::string(name) + (whileRunning ? ", made while the game runs" : ", there at start"));
            TempDir dir;
            auto makeFolder = [&] {
                fs::remove(dir / name);  // the backup file, when there is one by now
                fs::create_directories(dir / name);
                writeFile(dir / name / "keep", "mine");
            };
            {
                SaveStore first(dir.path());
                first.WriteInt("n", 1);
                ASSERT_TRUE(first.Flush());
            }
            log::clearRecent();
            if (!whileRunning) makeFolder();
            SaveStore store(dir.path());
            store.WriteInt("n", 2);
            ASSERT_TRUE(store.Flush());
            if (whileRunning) makeFolder();
            store.WriteInt("n", 3);
            EXPECT_TRUE(store.Flush()) << log::recent().back();
            EXPECT_TRUE(store.close());

            EXPECT_EQ(SaveStore(dir.path()).ReadInt("n"), 3);
            bool ok = false;
            auto backup = decoded(dir / "save.bak", &ok);
            EXPECT_TRUE(ok && backup == std::vector<SaveEntry>{intEntry("n", 2)}) << "no good backup";
            std::size_t kept = 0;
            for (auto& [path, bytes] : folderContents(dir.path()))
                kept += path.ends_with("/keep") && bytes == "mine" && !path.starts_with(std::string(name) + "/");
            EXPECT_EQ(kept, 1u) << "the folder's contents were not kept under another name";
        }
    }
}

// A read-only or full disk: every save fails. Retries come ever further apart, up to a minute,
// the log gets a line for the first failure and a summary now and then, and one line when saving
// works again.
TEST_F(SaveStoreTest, ARefusedDiskIsRetriedEverLessOftenAndLoggedSparingly) {
    FaultyFileSystem faulty;
    SaveStore store(dir_.path(), &faulty);
    faulty.refuse("open", std::errc::read_only_file_system);

    const double frame = 1.0 / 60.0;
    double t = 0.0;
    std::vector<double> attempts;
    auto run = [&](double seconds) {
        for (double end = t + seconds; t < end; t += frame) {
            store.WriteInt("Time", 600 - static_cast<int32_t>(t));  // the countdown, once a second
            store.tick(frame);
            store.waitForWriter();
            while (attempts.size() < faulty.count("open")) attempts.push_back(t);
        }
    };
    run(600.0);

    ASSERT_GE(attempts.size(), 5u);
    EXPECT_LE(attempts.size(), 20u) << "retried far too often";
    EXPECT_NEAR(attempts[0], SaveStore::kPersistDelaySeconds, 0.1);
    for (std::size_t i = 2; i < attempts.size(); ++i) {
        double gap = attempts[i] - attempts[i - 1], previous = attempts[i - 1] - attempts[i - 2];
        EXPECT_GE(gap, previous - 0.1) << "the wait shrank at attempt " << i;
        EXPECT_LE(gap, SaveStore::kMaxRetrySeconds + 0.1);
    }
    EXPECT_NEAR(attempts.back() - attempts[attempts.size() - 2], SaveStore::kMaxRetrySeconds, 0.1);
    EXPECT_EQ(linesWith("could not save"), 1u);
    const std::size_t summaries = linesWith("still cannot save");
    EXPECT_EQ(summaries, (attempts.size() - 1) / SaveStore::kFailuresPerReport);
    EXPECT_TRUE(log::contains("more attempts failed since the last report"));
    EXPECT_FALSE(store.allSaved());
    EXPECT_NE(store.lastSaveError().find("creating the temporary file failed"), std::string::npos)
        << store.lastSaveError();
    EXPECT_FALSE(fs::exists(mainFile()));

    // A scene change while it fails waits its turn too.
    std::size_t before = attempts.size();
    store.persistSoon();
    store.waitForWriter();
    EXPECT_EQ(faulty.count("open"), before);

    faulty.allow();
    run(SaveStore::kMaxRetrySeconds + 1.0);
    EXPECT_EQ(linesWith("works again"), 1u);
    EXPECT_EQ(linesWith("could not save") + linesWith("still cannot save"), 1 + summaries);
    EXPECT_EQ(store.lastSaveError(), "");
    EXPECT_EQ(store.retryDelay(), SaveStore::kPersistDelaySeconds);
    EXPECT_TRUE(store.close());
    EXPECT_EQ(decoded(mainFile()).at(0).intValue, store.ReadInt("Time"));
}

TEST_F(SaveStoreTest, CloseReportsWhetherEverythingReachedTheDisk) {
    FaultyFileSystem faulty;
    SaveStore store(dir_.path(), &faulty);
    store.WriteInt("TotalEarning", 900);
    faulty.refuse("write", std::errc::no_space_on_device);
    EXPECT_FALSE(store.close());
    EXPECT_TRUE(log::contains("closing with changes that never reached"));
    EXPECT_FALSE(store.allSaved());
    EXPECT_NE(store.lastSaveError().find("No space left on device"), std::string::npos) << store.lastSaveError();
    faulty.allow();
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(store.allSaved());
}

// `save dump` beside a running game, on a folder with a damaged save file and a leftover: it
// reads what the game would load and changes nothing at all.
TEST_F(DamagedSaveTest, AReadOnlyStoreReadsTheBackupAndChangesNothing) {
    writeFile(mainFile(), goodMain_.substr(0, goodMain_.size() / 2));
    writeFile(dir_.path() / "save.txt.tmp", "half a save");
    const auto before = folderContents(dir_.path());
    {
        SaveStore reader(dir_.path(), nullptr, SaveStore::Access::ReadOnly);
        EXPECT_EQ(reader.entries(), older_);
        EXPECT_TRUE(log::contains("is damaged"));
        EXPECT_TRUE(log::contains("left as it is"));
        reader.WriteInt("LevelUnlocked", 9);
        reader.tick(10.0);
        reader.persistSoon();
        EXPECT_FALSE(reader.Flush());
        EXPECT_FALSE(reader.close());
    }
    EXPECT_EQ(folderContents(dir_.path()), before);

    SaveStore game(dir_.path());
    game.WriteInt("TotalEarning", 77);
    ASSERT_TRUE(game.Flush());
    SaveStore reader(dir_.path(), nullptr, SaveStore::Access::ReadOnly);
    EXPECT_EQ(reader.ReadInt("TotalEarning"), 77);

    fs::path missing = dir_.path() / "never-made";
    EXPECT_TRUE(SaveStore(missing, nullptr, SaveStore::Access::ReadOnly).entries().empty());
    EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace cl::test
