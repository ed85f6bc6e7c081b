/*
 * Drives a save store on temporary folders and checks both what its readers return and what lies
 * in save.txt and save.bak afterwards. Writes change values in memory; Flush, persistSoon, tick,
 * close or the destructor bring them to disk, where a second store or decoded() reads them back.
 * The DamagedSaveTest cases begin with known good files, spoil one or both, and expect the entries
 * of the backup or an empty store. Disk errors come from a FaultyFileSystem handed to the store by
 * pointer, so it is declared first and outlives the store.
 */
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/core/Log.h"
#include "platform/save/FileSystem.h"
#include "save_store_faults.h"
#include "platform/save/SaveFormat.h"
#include "platform/save/SaveStore.h"
#include "support/TempDir.h"

namespace cl {
namespace {

namespace fs = std::filesystem;
using test::DamagedSaveTest;
using test::FaultyFileSystem;
using test::intEntry;
using test::SaveStoreTest;

TEST_F(SaveStoreTest, FreshFolderHoldsNoKeysAndReadersGetTheirFallbacks) {
    SaveStore store(dir_.path());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.Contains("LevelIndex"));
    // Without a fallback argument a missing key reads as 0, 0.0f or an empty text; with one, the
    // caller's value comes back unchanged.
    EXPECT_EQ(store.ReadInt("LevelIndex"), 0);
    EXPECT_EQ(store.ReadInt("LevelIndex", 7), 7);
    EXPECT_EQ(store.ReadFloat("MusicVolume"), 0.0f);
    EXPECT_EQ(store.ReadFloat("MusicVolume", 1.0f), 1.0f);
    EXPECT_EQ(store.ReadString("UserInput"), "");
    EXPECT_EQ(store.file(), mainFile());
}

TEST_F(SaveStoreTest, EachKeyHoldsOneValueAndOtherTypesReadAsFallback) {
    SaveStore store(dir_.path());
    struct Case {
        const char* name;
        void (*write)(SaveStore&);
        SaveType type;
    };
    // Every writer uses the same key "k", so that each pair of writes below competes for a single
    // entry.
    const Case cases[] = {
        {"int", [](SaveStore& s) { s.WriteInt("k", 5); }, SaveType::Int},
        {"float", [](SaveStore& s) { s.WriteFloat("k", 2.5f); }, SaveType::Float},
        {"text", [](SaveStore& s) { s.WriteString("k", "abc"); }, SaveType::String},
    };
    // Every type written over every other: the last write decides type and value.
    for (const Case& first : cases) {
        // The pairs include a type over itself, and the store is shared by all rounds, so the
        // entry count must stay at 1 throughout. For int then float, the entry is a Float,
        // ReadFloat gives 2.5 and ReadInt gives its fallback -1: numbers are not converted between
        // types.
        for (const Case& second : cases) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            first.write(store);
            second.write(store);
            ASSERT_EQ(store.entries().size(), 1u);
            EXPECT_EQ(store.entries()[0].type, second.type);
            EXPECT_TRUE(store.Contains("k"));
            EXPECT_EQ(store.ReadInt("k", -1), second.type == SaveType::Int ? 5 : -1);
            EXPECT_EQ(store.ReadFloat("k", -1.0f), second.type == SaveType::Float ? 2.5f : -1.0f);
            EXPECT_EQ(store.ReadString("k"), second.type == SaveType::String ? "abc" : "");
        }
    }
    store.Remove("k");
    // Removing a key that does not exist must do nothing.
    store.Remove("never-there");
    EXPECT_FALSE(store.Contains("k"));
    EXPECT_EQ(store.ReadInt("k", 3), 3);
    EXPECT_TRUE(store.entries().empty());
}

TEST_F(SaveStoreTest, KeysAreExactTextsAndEntriesComeSortedByKey) {
    SaveStore store(dir_.path());
    store.WriteInt("Vehicle2", 1);
    store.WriteString("GameOver", "LevelComplete");
    store.WriteFloat("SoundVolume", 0.25f);
    store.WriteInt("vehicle2", 9);  // case matters
    // A key taken from a longer text without a terminating NUL.
    std::string_view cut = std::string_view("Vehicle2xyz").substr(0, 8);
    // The view is the 8 characters "Vehicle2", but "xyz" follows them in memory. A lookup that ran
    // on to the terminating NUL would search for "Vehicle2xyz" and return 0.
    EXPECT_EQ(store.ReadInt(cut), 1);
    EXPECT_FALSE(store.Contains("Vehicle"));

    auto e = store.entries();
    ASSERT_EQ(e.size(), 4u);
    // The order is by character code, so capitals come before small letters: G, S, V, then v.
    EXPECT_EQ(e[0].key, "GameOver");
    EXPECT_EQ(e[0].stringValue, "LevelComplete");
    EXPECT_EQ(e[1].key, "SoundVolume");
    EXPECT_EQ(e[1].floatValue, 0.25f);
    EXPECT_EQ(e[2].key, "Vehicle2");
    EXPECT_EQ(e[3].key, "vehicle2");

    store.clear();
    EXPECT_TRUE(store.entries().empty());
    EXPECT_FALSE(store.Contains("GameOver"));
}

// Values must outlive the store however it was ended.
TEST_F(SaveStoreTest, ValuesSurviveARestart) {
    struct Case {
        const char* name;
        // The pointer is passed by reference so that the destructor case can reset the caller's
        // own store.
        void (*end)(std::unique_ptr<SaveStore>&);
    };
    const Case cases[] = {
        {"close", [](std::unique_ptr<SaveStore>& s) { s->close(); }},
        {"destructor", [](std::unique_ptr<SaveStore>& s) { s.reset(); }},
        {"Flush, store still open", [](std::unique_ptr<SaveStore>& s) { ASSERT_TRUE(s->Flush()); }},
        {"close after a clear", [](std::unique_ptr<SaveStore>& s) {
             s->clear();
             s->WriteInt("after-clear", 1);
             s->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto first = std::make_unique<SaveStore>(dir.path());
        first->WriteInt("TotalEarning", 1400);
        first->WriteFloat("MusicVolume", 0.3f);
        first->WriteString("UserInput", "Sam");
        // A removed key and a key that changed its type go into the save as well: LastReward must
        // not return after the restart, and GameOver must come back only as the text.
        first->WriteInt("LastReward", 3);
        first->Remove("LastReward");
        first->WriteInt("GameOver", 1);
        first->WriteString("GameOver", "TimeUp");
        auto expected = first->entries();
        c.end(first);
        // The destructor case leaves no store to ask, so the entries taken before it stand. The
        // other cases are asked again because the clear case changes them: only "after-clear" is
        // expected there.
        if (first) expected = first->entries();

        // In the Flush case the first store is still open here, so the values must be on disk
        // because of Flush alone.
        SaveStore second(dir.path());
        EXPECT_EQ(second.entries(), expected);
    }
}

std::string floatKey(std::size_t i) { return std::string("f").append(std::to_string(i)); }

TEST_F(SaveStoreTest, FloatsAndAwkwardTextsComeBackExactly) {
    // Values that a short decimal form or a careless parser would change. 16777217 does not fit a
    // float, so that literal is already rounded to 16777216 before the store sees it.
    const float floats[] = {
        0.0f,
        -0.0f,
        std::numeric_limits<float>::denorm_min(),
        -std::bit_cast<float>(0x007fffffu),  // largest denormal, negative
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(),
        std::bit_cast<float>(0xffc12345u),  // negative NaN with a payload
        std::bit_cast<float>(0x7f800001u),  // signalling NaN
        1.0f / 3.0f,
        0.1f,
        16777217.0f,
    };
    // Texts that could break quoting, escaping or line splitting. The one with a NUL inside needs
    // its length of 10, or it would end after "nul". The text with \\x41 holds a real backslash
    // and must not come back as the letter A.
    const std::string texts[] = {
        "",
        " ",
        "plain",
        "say \"hi\"",
        "back\\slash",
        "\\",
        "\"",
        "tab\there",
        "new\nline",
        "\n",
        "cr\r\n",
        std::string("nul\0inside", 10),
        std::string(1, '\0'),
        "\x01\x1b\x1f\x7f",
        "Ünïcødé bus 🚌 日本語",
        "\xff\xfe not UTF-8 \xc3",
        "end 3 fnv1a64 0000000000000000",
        "int \"x\" 5",
        "\\x41 \\n",
        std::string(5000, 'x'),
    };
    std::vector<SaveEntry> expected;
    {
        SaveStore store(dir_.path());
        for (std::size_t i = 0; i < std::size(floats); ++i) store.WriteFloat(floatKey(i), floats[i]);
        for (const std::string& t : texts) {
            store.WriteString(t, t);          // the text as key and as value
            // The added "v" keeps this entry apart from the one above. For the empty text the two
            // keys are an empty key and "v".
            store.WriteString(std::string("v").append(t), t);
        }
        // Taken before the scope ends, since the destructor there is what writes the file that the
        // next store loads.
        expected = store.entries();
    }
    SaveStore reopened(dir_.path());
    auto got = reopened.entries();
    // Stops the test on a different count, because the loop indexes both lists.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(got[i].key, expected[i].key);
        EXPECT_EQ(got[i].type, expected[i].type);
        EXPECT_EQ(got[i].stringValue, expected[i].stringValue);
        // Compared as bits: a NaN is not equal to itself, and -0.0f equals 0.0f, so == would fail
        // on good values and miss a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(got[i].floatValue), std::bit_cast<uint32_t>(expected[i].floatValue));
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
        // The expected list came out of the store too, so this second pass compares with the
        // original array and finds a value already altered when it was written.
        EXPECT_EQ(std::bit_cast<uint32_t>(reopened.ReadFloat(floatKey(i))),
                  std::bit_cast<uint32_t>(floats[i]));
    }
}

TEST_F(DamagedSaveTest, TruncatedFileIsSetAsideAndTheBackupLoaded) {
    // Covers every proper prefix, from the empty file to one that lacks just its last byte.
    for (std::size_t len = 0; len < goodMain_.size(); ++len) {
        SCOPED_TRACE("cut to " + std::to_string(len) + " bytes");
        expectBackupUsed(goodMain_.substr(0, len));
        // An ASSERT inside the helper leaves only the helper; without this return, one fault would
        // be reported again for each later length.
        if (HasFailure()) return;
    }
}

TEST_F(DamagedSaveTest, AnyChangedByteIsCaught) {
    // The masks flip the lowest bit, the bit that separates capital from small ASCII letters, and
    // the top bit. With 0x01 the digit 1 becomes 0, which still reads as a number, so checking the
    // syntax alone would not notice it.
    for (unsigned char mask : {0x01, 0x20, 0x80}) {
        for (std::size_t i = 0; i < goodMain_.size(); ++i) {
            SCOPED_TRACE("byte " + std::to_string(i) + " xor " + std::to_string(mask));
            std::string bad = goodMain_;
            bad[i] = static_cast<char>(bad[i] ^ mask);
            expectBackupUsed(bad);
            if (HasFailure()) return;
        }
    }
    // Added bytes count as damage too, even when they form a well-shaped entry line.
    expectBackupUsed(goodMain_ + "int \"extra\" 1\n");
}

TEST_F(DamagedSaveTest, RecoveredValuesAreWrittenBackAsAGoodSaveFile) {
    expectBackupUsed("garbage");
    {
        SaveStore store(dir_.path());  // loads save.bak, save.txt is missing
        EXPECT_TRUE(log::contains("loaded the backup"));
    }
    // Nothing was written to that store and Flush was not called. Entries loaded from the backup
    // must count as unsaved, so that its destructor puts them into a new save.txt.
    bool ok = false;
    EXPECT_EQ(decoded(mainFile(), &ok), older_);
    EXPECT_TRUE(ok);
}

TEST_F(DamagedSaveTest, UnreadableFileIsTreatedAsDamaged) {
    FaultyFileSystem faulty;
    // Only one read fails. The store reads save.txt first, so the failure falls there and the
    // backup can still be read.
    faulty.failNext("readFile");
    SaveStore store(dir_.path(), &faulty);
    EXPECT_EQ(store.entries(), older_);
    EXPECT_TRUE(log::contains("cannot be read"));
    // Checked while the store is open, because ending it writes a new save.txt from the recovered
    // entries.
    EXPECT_FALSE(fs::exists(mainFile()));
}

TEST_F(DamagedSaveTest, BothFilesDamagedStartsEmpty) {
    test::writeFile(mainFile(), "junk");
    test::writeFile(backupFile(), goodBackup_.substr(0, goodBackup_.size() - 3));
    SaveStore store(dir_.path());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(log::contains("no readable save file"));
    int damaged = 0;
    for (const std::string& name : filesInDir()) damaged += name.find(".damaged-") != std::string::npos;
    EXPECT_EQ(damaged, 2);
    // Starting empty after damage must not block later saves.
    store.WriteInt("fresh", 1);
    EXPECT_TRUE(store.Flush());
}

TEST_F(DamagedSaveTest, EveryFileSetAsideKeepsItsOwnNameAndBytes) {
    // Names of set-aside files carry the time to the second: copies already set aside this second
    // and the next two must survive two more damaged saves in a row.
    std::map<std::string, std::string> earlier;
    auto now = std::chrono::system_clock::now();
    for (int s = 0; s < 3; ++s) {
        std::time_t t = std::chrono::system_clock::to_time_t(now + std::chrono::seconds(s));
        std::tm utc{};
        gmtime_r(&t, &utc);
        char stamp[32];
        // The stamp is in UTC and has to match the form of the store's own names; otherwise no
        // name would clash and the test would prove nothing.
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
        earlier["save.txt.damaged-" + std::string(stamp)] = "earlier copy " + std::to_string(s);
    }
    for (const auto& [name, bytes] : earlier) test::writeFile(dir_.path() / name, bytes);
    // The first store saves the recovered entries to save.txt as it is destroyed, then the second
    // junk overwrites them. The backup must still hold the older entries for the second recovery.
    for (const char* junk : {"junk one", "junk two"}) {
        test::writeFile(mainFile(), junk);
        SaveStore store(dir_.path());
        EXPECT_EQ(store.entries(), older_);
    }
    // Collected by content, since the names chosen for the new copies are not known here. A
    // multiset also shows a copy that was kept twice.
    std::multiset<std::string> kept;
    for (const std::string& name : filesInDir()) {
        if (name.find(".damaged-") == std::string::npos) continue;
        std::string bytes = test::readFile(dir_.path() / name);
        if (earlier.contains(name)) EXPECT_EQ(bytes, earlier[name]) << name << " was overwritten";
        kept.insert(bytes);
    }
    EXPECT_EQ(kept, (std::multiset<std::string>{"earlier copy 0", "earlier copy 1", "earlier copy 2", "junk one",
                                                "junk two"}));
}

TEST_F(DamagedSaveTest, LeftoverTemporaryFilesAreRemoved) {
    test::writeFile(dir_.path() / "save.txt.tmp", goodMain_.substr(0, 20));
    // This leftover is a complete, valid save, yet it must be removed like the cut one: its name
    // decides, not its contents.
    test::writeFile(dir_.path() / "save.bak.tmp", goodBackup_);
    SaveStore store(dir_.path());
    EXPECT_EQ(store.ReadInt("LevelUnlocked"), 3);
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"save.bak", "save.txt"}));
}

TEST_F(SaveStoreTest, MissingDataFolderIsCreated) {
    // Two levels are missing, so creating just the last folder would not be enough.
    fs::path nested = dir_.path() / "a" / "b";
    {
        SaveStore store(nested);
        store.WriteInt("Demo", 1);
        EXPECT_TRUE(store.Flush());
    }
    EXPECT_EQ(SaveStore(nested).ReadInt("Demo"), 1);
}

// A save that fails at any one step leaves the previous or the new state on disk, complete,
// never a mix; the store stays unsaved and the next Flush gets the new state through.
TEST_F(SaveStoreTest, FailureAtAnyStepOfASaveKeepsACompleteState) {
    // Both keys change together, so a mix such as a = 2 with b = 1 equals neither list.
    const std::vector<SaveEntry> before = {intEntry("a", 1), intEntry("b", 1)};
    const std::vector<SaveEntry> after = {intEntry("a", 2), intEntry("b", 2)};
    // Leaves one state on disk and a newer one unsaved, so the next Flush is the save under test.
    // The recording run and each failing run use it alike, which keeps their calls in the same
    // order.
    auto prepare = [&](SaveStore& s) {
        s.WriteInt("a", 1);
        s.WriteInt("b", 1);
        ASSERT_TRUE(s.Flush());
        s.WriteInt("a", 2);
        s.WriteInt("b", 2);
    };

    // The calls of one successful save over an existing file.
    std::vector<std::string> steps;
    {
        test::TempDir dir;
        FaultyFileSystem recorder;
        SaveStore store(dir.path(), &recorder);
        prepare(store);
        std::size_t from = recorder.calls().size();
        ASSERT_TRUE(store.Flush());
        auto all = recorder.calls();
        steps.assign(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    // The loop below fails only the steps recorded here, so a step missing from the recording
    // would go untested without notice.
    for (const char* op : {"open", "write", "sync", "close", "link", "rename", "syncDir"}) {
        EXPECT_NE(std::find(steps.begin(), steps.end(), op), steps.end()) << "a save never calls " << op;
    }

    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("failing step " + std::to_string(i) + ": " + steps[i]);
        test::TempDir dir;
        fs::path main = dir.path() / "save.txt";
        FaultyFileSystem faulty;
        SaveStore store(dir.path(), &faulty);
        prepare(store);
        log::clearRecent();
        // The index is a position within this one save, because the recorded list starts at that
        // save's first call.
        faulty.failCall(i, steps[i] == "write" ? std::errc::no_space_on_device : std::errc::io_error);
        // Either result is accepted, since a save can survive some failures, such as a refused
        // hard link. A true result does require the new state on disk.
        bool saved = store.Flush();

        bool ok = false;
        auto onDisk = decoded(main, &ok);
        EXPECT_TRUE(ok) << "save.txt is not a complete file";
        EXPECT_TRUE(onDisk == before || onDisk == after);
        if (saved) {
            EXPECT_EQ(onDisk, after);
        } else {
            EXPECT_TRUE(log::contains("could not save")) << "failure was not logged";
            EXPECT_FALSE(fs::exists(dir.path() / "save.txt.tmp"));
            EXPECT_FALSE(fs::exists(dir.path() / "save.bak.tmp"));
            // No value is written in between, so this also shows that the failed save left the
            // store marked as unsaved.
            ASSERT_TRUE(store.Flush()) << "the retry did not save";
        }
        store.close();
        EXPECT_EQ(decoded(main), after);
        auto backup = decoded(dir.path() / "save.bak", &ok);
        // If the failure came after the new save.txt was in place, the retry may make that state
        // the backup, so both states are allowed.
        EXPECT_TRUE(ok && (backup == before || backup == after)) << "save.bak is not a complete state";
        EXPECT_EQ(SaveStore(dir.path()).entries(), after);
    }
}

// A FAT card has no hard links: every link fails, and saving must still work, with a backup.
class NoLinksFileSystem : public FaultyFileSystem {
public:
    std::error_code link(const Path&, const Path&) override {
        return std::make_error_code(std::errc::operation_not_permitted);
    }
};

TEST_F(SaveStoreTest, SavesWithABackupOnAFileSystemWithoutHardLinks) {
    NoLinksFileSystem noLinks;
    {
        SaveStore store(dir_.path(), &noLinks);
        store.WriteInt("TotalEarning", 100);
        ASSERT_TRUE(store.Flush());
        // A second save is needed because the first finds no earlier file to keep. The backup
        // stays one save behind: 100 while save.txt holds 200.
        store.WriteInt("TotalEarning", 200);
        ASSERT_TRUE(store.Flush());
    }
    EXPECT_EQ(SaveStore(dir_.path()).ReadInt("TotalEarning"), 200);
    bool ok = false;
    auto backup = decoded(backupFile(), &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(backup.size(), 1u);
    EXPECT_EQ(backup[0].intValue, 100);
}

TEST_F(SaveStoreTest, ChangesReachTheDiskByThemselvesAfterAboutTwoSeconds) {
    FaultyFileSystem counted;
    SaveStore store(dir_.path(), &counted);
    // Written every frame, like the level countdown: the save must not wait for a quiet moment.
    double t = 0.0;
    bool checkedBefore = false;
    // The clock is simulated, one sixtieth of a second per tick, and runs slightly past the delay.
    // The value changes only once in 60 frames, from 100 to 99 at frame 60, but it is written in
    // every frame.
    for (int frame = 0; t < SaveStore::kPersistDelaySeconds + 0.1; ++frame) {
        store.WriteInt("Time", 100 - frame / 60);
        store.tick(1.0 / 60.0);
        t += 1.0 / 60.0;
        if (!checkedBefore && t >= SaveStore::kPersistDelaySeconds - 0.2) {
            checkedBefore = true;
            // Give a writer that was handed the change too early the time to show it.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(counted.count("open"), 0u) << "saved before the change had waited its two seconds";
        }
    }
    // The file is written on another thread, so its arrival has to be waited for.
    ASSERT_TRUE(eventually([&] { return fs::exists(mainFile()); })) << "nothing was saved";
    EXPECT_GE(store.ReadInt("Time"), 0);
    ASSERT_EQ(decoded(mainFile()).size(), 1u);

    // Once everything is saved, frames cost no disk work.
    ASSERT_TRUE(eventually([&] { return counted.count("open") == 1; }));
    store.WriteInt("Time", -5);  // a change right before close: close saves it
    ASSERT_TRUE(store.Flush());
    // Counted after Flush, so any further open could come only from the idle frames, ten simulated
    // seconds of them, or from close.
    std::size_t opens = counted.count("open");
    for (int frame = 0; frame < 600; ++frame) store.tick(1.0 / 60.0);
    store.close();
    EXPECT_EQ(counted.count("open"), opens);
    EXPECT_EQ(decoded(mainFile())[0].intValue, -5);
}

TEST_F(SaveStoreTest, PersistSoonSavesWithoutWaiting) {
    SaveStore store(dir_.path());
    store.WriteInt("LevelIndex", 4);
    store.persistSoon();
    // tick is not called in this test, so the save can come only from persistSoon.
    ASSERT_TRUE(eventually([&] { return fs::exists(mainFile()); }));
    EXPECT_EQ(decoded(mainFile()), (std::vector<SaveEntry>{intEntry("LevelIndex", 4)}));
}

TEST_F(SaveStoreTest, FailedBackgroundSaveIsLoggedAndRetried) {
    FaultyFileSystem faulty;
    SaveStore store(dir_.path(), &faulty);
    faulty.failNext("write", std::errc::no_space_on_device);
    store.WriteInt("TotalEarning", 500);
    // Adds up to 2.5 simulated seconds, enough for the first background save to start and hit the
    // refused write.
    for (int i = 0; i < 25; ++i) store.tick(0.1);
    ASSERT_TRUE(eventually([] { return log::contains("could not save"); }));
    EXPECT_FALSE(fs::exists(mainFile()));

    // No further change: the store still knows it is unsaved.
    ASSERT_TRUE(eventually([&] {
        // The wait before a retry is counted in tick time, so the polling itself has to move the
        // clock forward.
        store.tick(0.1);
        return fs::exists(mainFile());
    }));
    EXPECT_EQ(decoded(mainFile()), (std::vector<SaveEntry>{intEntry("TotalEarning", 500)}));
}

// Background saves and Flush calls mixed freely: a snapshot handed over earlier must never land
// on top of a newer one, and Flush returns only once its own values are on disk.
TEST_F(SaveStoreTest, OlderSnapshotNeverReplacesANewerOne) {
    FaultyFileSystem recorder;
    SaveStore store(dir_.path(), &recorder);
    for (int32_t i = 1; i <= 300; ++i) {
        store.WriteInt("n", i);
        // Odd values go to the background writer and multiples of 5 are flushed: 5 does both, 10
        // only flushes, and 2 does neither and waits in memory.
        if (i % 2) store.persistSoon();
        if (i % 5 == 0) {
            ASSERT_TRUE(store.Flush());
            // The file is read straight after Flush, so an older snapshot still queued at that
            // point would show up as a smaller number.
            ASSERT_EQ(decoded(mainFile()).at(0).intValue, i);
        }
    }
    store.close();
    int32_t last = 0;
    for (const std::string& bytes : recorder.installed()) {
        std::vector<SaveEntry> e;
        std::string why;
        ASSERT_TRUE(decodeSave(bytes, e, why)) << why;
        // Equal neighbours are allowed, as one value may be saved both in the background and by
        // Flush; only a step back is an error.
        ASSERT_GE(e.at(0).intValue, last) << "the save went back in time";
        last = e.at(0).intValue;
    }
    EXPECT_EQ(last, 300);
}

}  // namespace
}  // namespace cl
