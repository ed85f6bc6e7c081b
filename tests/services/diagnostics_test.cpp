// The diagnostics readouts: one ProfileReader across scene loads with its running average, the
// made-up display, the frame-rate label and the F3 toggle.
#include <gtest/gtest.h>

#include <regex>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/device/Device.h"
#include "services/Diagnostics.h"
#include "services/FpsScript.h"
#include "services/ProfileReader.h"

namespace cl {
namespace {

// The engine stands first because the driver and the device are built from it, and members are set
// up in the order they are declared. The constructor registers both scenes and loads neither, so a
// test picks its start with load().
struct Diagnostics : ::testing::Test {
    Engine engine;
    HeadlessDriver driver{engine};
    Device& device = installDevice(engine);

    Diagnostics() {
        // Each scene carries a reader of its own, as a designer would place one.
        for (const char* name : {"First", "Second"})
            engine.scenes().registerScene(name, [name](Engine& e) {
                // The lambda holds NAME as a plain pointer; it points at a string literal, so it
                // is still good when a scene is built after the constructor has returned.
                e.createObject(std::string(name) + "Reader").addComponent<ProfileReader>();
            });
    }
    void load(const char* scene) {
        engine.scenes().load(scene);
        driver.step();
    }
    // Goes through the root objects, which is where both scenes put their readers, so a count of
    // one after the second load means the later reader has gone.
    std::vector<ProfileReader*> readers() {
        std::vector<ProfileReader*> out;
        for (SceneObject r : engine.roots())
            for (ProfileReader* p : r.getComponents<ProfileReader>()) out.push_back(p);
        return out;
    }
};

TEST_F(Diagnostics, ALaterReaderRemovesItselfAndTheAverageRunsOnAcrossScenes) {
    load("First");
    // The counts in this test fit one refresh a second: 2.5 s passes two and leaves half a second
    // to spare, and the 2.0 s further down brings the total to about 4.5 s, past the fourth and
    // short of the fifth.
    driver.runFor(2.5);
    ProfileReader* first = ProfileReader::profileReader(engine).get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->refreshes(), 2);
    EXPECT_NEAR(first->averageFps(), 60.0f, 0.5f);
    EXPECT_EQ(device.sleepTimeout(), sleep_timeout::NeverSleep);

    driver.step(1);
    load("Second");
    EXPECT_FALSE(engine.find("/SecondReader").alive()) << "gone at once";
    ASSERT_EQ(readers().size(), 1u);
    EXPECT_EQ(readers()[0], first);
    EXPECT_TRUE(engine.find("/FirstReader").alive()) << "kept across the load";
    driver.runFor(2.0);
    EXPECT_EQ(first->refreshes(), 4) << "the count goes on from the first scene";
    EXPECT_NEAR(first->averageFps(), 60.0f, 0.5f);
}

TEST_F(Diagnostics, WithNoLabelTheFirstRefreshMakesTheDisplayAndHidingRemovesIt) {
    load("First");
    SceneObject reader = engine.find("/FirstReader");
    EXPECT_FALSE(reader.find("FPS Display").alive());
    driver.runFor(1.1);
    ASSERT_TRUE(reader.find("FPS Display").alive());
    const std::string& text = ProfileReader::profileReader(engine)->text();
    // The figures differ from run to run, so the pattern fixes the wording, the spacing and the
    // line breaks. regex_match has to fit the whole text, so an added line would fail too.
    static const std::regex shape(
        "Time : [0-9.]+ ms     Current FPS: [0-9.]+     AvgFPS: [0-9.]+\n"
        "GPU memory : [0-9]+    Sys Memory : [0-9]+\n"
        "TotalAllocatedMemory : [0-9]+mb\nTotalReservedMemory : [0-9]+mb\nTotalUnusedReservedMemory : [0-9]+mb\n"
        "ResidentMemory : [0-9]+mb");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    EXPECT_NE(text.find("Sys Memory : " + std::to_string(device.systemMemoryMB())), std::string::npos);
    EXPECT_GT(device.residentMemoryMB(), 0);
    EXPECT_GT(Device::heapTotals().allocated, 0u);

    reader.hide();
    driver.step();
    EXPECT_FALSE(reader.find("FPS Display").alive());
    reader.show();
    // Read after show() and just before the run, so the difference checked below is what 1.1 s of
    // being shown brings.
    int before = ProfileReader::profileReader(engine)->refreshes();
    driver.runFor(1.1);
    EXPECT_TRUE(reader.find("FPS Display").alive()) << "made again at the next refresh";
    EXPECT_EQ(ProfileReader::profileReader(engine)->refreshes(), before + 1);
    EXPECT_NEAR(ProfileReader::profileReader(engine)->averageFps(), 60.0f, 0.5f)
        << "the time it was hidden is no slow interval";
}

TEST_F(Diagnostics, TheFrameRateLabelRefreshesAtItsRateWithTheScenePath) {
    load("First");
    SceneObject o = engine.createObject("Fps");
    auto* label = o.addComponent<Label>();
    auto* fps = o.addComponent<FpsScript>();
    fps->fpsText = label;
    fps->hudRefreshRate = 0.5f;
    HeadlessDriver at50{engine, 0.02f};  // a frame time whose rate comes out whole
    at50.step();
    EXPECT_EQ(label->text, "50 FPS First");
    // The next refresh writes the same words again, so the text is emptied to make it visible. The
    // first 0.3 s stays under the 0.5 s rate; the second makes 0.6 s and passes it.
    label->text.clear();
    at50.runFor(0.3);
    EXPECT_EQ(label->text, "") << "not before the refresh time";
    at50.runFor(0.3);
    EXPECT_EQ(label->text, "50 FPS First");
}

TEST_F(Diagnostics, F3ShowsAndHidesTheReadoutsInAnyScene) {
    // Installed before a scene is loaded, and the reference is used again after the second load,
    // so the toggle has to outlive both.
    DiagnosticsToggle& toggle = installDiagnostics(engine, false);
    load("Second");
    EXPECT_FALSE(toggle.shown());
    engine.input().setKey(Key::F3, true);
    driver.step();
    // Letting the key go for a frame ends the first press, so that setting it again further down
    // counts as a new one.
    engine.input().setKey(Key::F3, false);
    driver.step();
    EXPECT_TRUE(toggle.shown());
    ProfileReader* reader = ProfileReader::profileReader(engine).get();
    ASSERT_NE(reader, nullptr) << "the scene's own reader, or one made for the toggle";
    EXPECT_TRUE(reader->object().shownInHierarchy());

    load("First");
    ASSERT_TRUE(ProfileReader::profileReader(engine).alive()) << "the readout survives the load";
    EXPECT_TRUE(engine.find("/Diagnostics/FpsDisplay").shownInHierarchy());
    engine.input().setKey(Key::F3, true);
    driver.step();
    EXPECT_FALSE(toggle.shown());
    EXPECT_FALSE(ProfileReader::profileReader(engine)->object().shownInHierarchy());
    EXPECT_FALSE(engine.find("/Diagnostics/FpsDisplay").shownInHierarchy());
}

}  // namespace
}  // namespace cl
