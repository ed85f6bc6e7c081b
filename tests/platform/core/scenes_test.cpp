// Scene loads: old objects and their sequences go, kept objects stay, async progress.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// Loads scenes by index, by name and asynchronously, stepping a headless driver so that the engine
// can swap them between frames. Ticker counts its resumptions through a pointer into the test's
// own variable, so a count that stands still proves its sequence went with its object. SlowScene
// holds its preparation open until release is set, and then succeeds or fails as told. Its flags
// are atomic because the preparation polls them while the test thread steps frames.
class Ticker : public Behaviour {
    CL_COMPONENT(Ticker)
public:
    int* ticks = nullptr;
    // Never returns by itself, so it ends when the engine drops it with its host.
    TimedSequence tick() {
        for (;;) {
            ++*ticks;
            co_await nextFrame();
        }
    }
protected:
    void start() override { startSequence(tick()); }
};

// A scene source whose preparation waits until the test lets it finish.
class SlowScene : public SceneSource {
public:
    std::atomic<bool> release{false};
    std::atomic<bool> fail{false};
    // The wait comes after the 0.5 report, so an unfinished load already has some progress to
    // show. fail is read after release is seen, so it has to be set first.
    std::unique_ptr<PreparedScene> prepare(const std::function<void(float)>& report,
                                           std::string& error) override {
        report(0.5f);
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        report(1.0f);
        if (fail) {
            error = "broken on purpose";
            return nullptr;
        }
        return std::make_unique<PreparedScene>();
    }
    void build(Engine& e, PreparedScene&) override { e.createObject("slow-root"); }
};

TEST(Scenes, LoadingDestroysTheOldSceneAndItsSequencesButKeepsSurvivors) {
    Engine engine;
    HeadlessDriver driver(engine);
    int ticks = 0;
    engine.scenes().registerScene("A", [&](Engine& e) {
        SceneObject root = e.createObject("a-root");
        // The pointer has to be in place before start() runs, because the sequence writes through
        // it in its first step.
        root.addComponent<Ticker>()->ticks = &ticks;
    });
    engine.scenes().registerScene("B", [](Engine& e) { e.createObject("b-root"); });
    engine.scenes().setBuildList({"A", "B"});
    SceneObject keeper = engine.createObject("keeper");
    engine.keepAcrossScenes(keeper);

    ASSERT_TRUE(engine.scenes().load(0));
    driver.step(1);
    SceneObject aRoot = engine.find("a-root");
    ASSERT_TRUE(aRoot.alive());
    EXPECT_EQ(engine.scenes().activeScene(), "A");
    driver.step(3);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(engine.sequencer().liveCount(), 1u);

    ASSERT_TRUE(engine.scenes().load("B"));
    // load() returned true but has so far just queued the change; the next step carries it out.
    EXPECT_TRUE(aRoot.alive()) << "a load takes effect at the end of the frame";
    driver.step(1);
    EXPECT_FALSE(aRoot.alive());
    EXPECT_TRUE(engine.find("b-root").alive());
    EXPECT_TRUE(keeper.alive());
    EXPECT_EQ(engine.sequencer().liveCount(), 0u);
    // Taken after the swap, so a single further tick in the next three frames would show.
    int ticksAtLoad = ticks;
    driver.step(3);
    EXPECT_EQ(ticks, ticksAtLoad);
    // B was loaded by name, yet it still gets its place in the build list {"A", "B"}, counted from
    // 0.
    EXPECT_EQ(engine.scenes().activeBuildIndex(), 1);
}

TEST(Scenes, AsyncLoadReportsProgressUpToNinetyPercentUntilTheSceneIsLive) {
    Engine engine;
    HeadlessDriver driver(engine);
    engine.scenes().setWaitForPreparation(false);  // as in a window: frames go on meanwhile
    auto slow = std::make_shared<SlowScene>();
    engine.scenes().registerScene("Slow", slow);
    engine.createObject("old-root");
    auto op = engine.scenes().loadAsync("Slow");
    // release is set after these steps on this same thread, so a step that waited for the
    // preparation would never return.
    driver.step(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_LE(op->progress(), 0.9f);
    EXPECT_TRUE(engine.find("old-root").alive()) << "the old scene runs while the new one prepares";
    slow->release = true;
    while (!op->isDone()) driver.step(1);  // bounded by the test's own timeout
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(op->failed());
    EXPECT_TRUE(engine.find("slow-root").alive());
    EXPECT_FALSE(engine.find("old-root").alive());
}

TEST(Scenes, ASceneThatCannotLoadLeavesTheCurrentOneRunning) {
    Engine engine;
    HeadlessDriver driver(engine);
    log::setEcho(false);
    auto slow = std::make_shared<SlowScene>();
    // Both flags are set before the load starts, so prepare() runs straight through to its error.
    slow->release = true;
    slow->fail = true;
    engine.scenes().registerScene("Broken", slow);
    engine.createObject("current");
    auto op = engine.scenes().loadAsync("Broken");
    ASSERT_TRUE(driver.runUntil([&] { return op->isDone(); }, 5.0));
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(engine.find("current").alive());
    EXPECT_TRUE(log::contains("cannot load scene 'Broken': broken on purpose"));

    // An unknown name and an index with no build list behind it are refused at once; the step
    // below shows that nothing was queued.
    EXPECT_FALSE(engine.scenes().load("Missing"));
    EXPECT_FALSE(engine.scenes().load(7));
    driver.step(1);
    // The echo switch belongs to the log, not to this engine, so later tests would inherit it.
    log::setEcho(true);
    EXPECT_TRUE(engine.find("current").alive());
}

}  // namespace
}  // namespace cl
