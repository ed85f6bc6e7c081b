// The store inside the frame loop: saved by itself, at scene changes and on quit.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/HeadlessDriver.h"
#include "platform/save/InstallSaveStore.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// The writer thread works beside the frame loop: give it a moment of real time.
bool eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 500; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int storedInt(const std::filesystem::path& dir, const char* key) {
    SaveStore reader(dir);
    return reader.ReadInt(key, -1);
}

TEST(SaveStoreInEngine, ReachesTheDiskByItselfAtSceneChangesAndOnQuit) {
    test::TempDir dir;
    test::TempDir copyDir;
    auto snapshotOnDisk = [&](const char* key) {
        // Read a copy of the saved files so the reader never races the engine's writer; a file
        // replaced while it is copied just means another try.
        std::filesystem::path c = copyDir.path() / "c";
        std::filesystem::remove_all(c);
        std::filesystem::create_directories(c);
        for (const char* name : {"save.txt", "save.bak"}) {
            std::error_code ec;
            std::filesystem::copy_file(dir / name, c / name, ec);
        }
        return storedInt(c, key);
    };
    {
        Engine engine;
        HeadlessDriver driver(engine);
        SaveStore& store = installSaveStore(engine, dir.path());
        engine.scenes().registerScene("Next", [](Engine& e) { e.createObject("next"); });

        // The level countdown writes every frame; the disk sees it within about two seconds.
        for (int i = 0; i < 60 * 3; ++i) {
            store.WriteInt("Time", 280 - i / 60);
            driver.step(1);
        }
        EXPECT_TRUE(eventually([&] { return snapshotOnDisk("Time") != -1; }));

        store.WriteInt("Earning", 203);
        engine.scenes().load("Next");
        driver.step(1);
        EXPECT_TRUE(eventually([&] { return snapshotOnDisk("Earning") == 203; }));

        store.WriteString("GameOver", "LevelComplete");
        store.WriteInt("TotalEarning", 450);
    }  // quitting saves what is left
    EXPECT_EQ(storedInt(dir.path(), "TotalEarning"), 450);
}

// The wait before a background save counts frame lengths: an engine that has run for a long
// while must not save the moment something changes.
TEST(SaveStoreInEngine, AChangeAfterALongQuietReachesTheDiskAboutTwoSecondsLater) {
    test::TempDir dir;
    Engine engine;
    HeadlessDriver driver(engine);
    SaveStore& store = installSaveStore(engine, dir.path());
    const std::filesystem::path file = dir / "save.txt";
    driver.runFor(30.0);
    store.waitForWriter();
    ASSERT_FALSE(std::filesystem::exists(file)) << "saved with nothing to save";

    store.WriteInt("TotalEarning", 700);
    driver.runFor(SaveStore::kPersistDelaySeconds - 0.2);
    store.waitForWriter();
    EXPECT_FALSE(std::filesystem::exists(file)) << "the change went to disk without waiting";
    driver.runFor(0.4);
    store.waitForWriter();
    EXPECT_EQ(storedInt(dir.path(), "TotalEarning"), 700) << "the change did not reach the disk";
    EXPECT_EQ(store.savesWritten(), 1u);
}

}  // namespace
}  // namespace cl
