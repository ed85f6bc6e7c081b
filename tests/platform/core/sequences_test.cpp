// Timed sequences and delayed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

// Runs sequences and delayed calls on one host object and checks when they fire, stop or are
// dropped. The Host sequences append a label to steps at chosen points, so comparing that list
// shows both order and timing. Fixture builds a fresh engine, a driver with frames of 0.1 seconds
// and a host for each test, and the tests advance time by stepping that driver.
class Host : public Behaviour {
    CL_COMPONENT(Host)
public:
    std::vector<std::string> steps;

    TimedSequence scaledThenUnscaled() {
        steps.push_back("begin");
        co_await waitSeconds(1.0f);
        steps.push_back("after 1 scaled");
        co_await waitUnscaledSeconds(1.0f);
        steps.push_back("after 1 unscaled");
    }
    TimedSequence unscaledOnly() {
        co_await waitUnscaledSeconds(0.5f);
        steps.push_back("unscaled done");
    }
    // Hiding the host ends the sequence, but not in the middle of a step: the code runs on to the
    // next co_await and is not resumed from there.
    TimedSequence hidesItsHost() {
        steps.push_back("before hide");
        object().hide();
        steps.push_back("after hide, same step");
        co_await nextFrame();
        steps.push_back("never");
    }
    // The label is pushed before the wait, so after k frames k + 1 labels are there, up to n.
    TimedSequence everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            steps.push_back("frame " + std::to_string(i));
            co_await nextFrame();
        }
    }
    // The shared pointer is taken by value, so the coroutine keeps its own copy and the operation
    // stays alive while it is suspended.
    TimedSequence waitsForLoad(std::shared_ptr<AsyncOperation> op) {
        co_await waitUntilDone(op);
        steps.push_back("loaded");
    }
};

// The members build on one another in declaration order: engine, driver, object, component. host
// is a plain pointer, good for as long as obj lives.
struct Fixture : ::testing::Test {
    Engine engine;
    HeadlessDriver driver{engine, 0.1f};
    SceneObject obj = engine.createObject("host");
    Host* host = obj.addComponent<Host>();
};

using Sequences = Fixture;

TEST_F(Sequences, ScaledWaitsHaltAtTimeScaleZeroWhileUnscaledRun) {
    host->startSequence(host->scaledThenUnscaled());
    host->startSequence(host->unscaledOnly());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"})) << "the first step runs at once";
    engine.time().timeScale = 0.0f;
    // Three seconds pass unscaled, well over the 0.5 wait, while scaled time gains nothing.
    driver.runFor(3.0);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "unscaled done"}));
    engine.time().timeScale = 1.0f;
    // The extra 0.05 keeps the check off the exact end of the wait, where frames of 0.1f add up
    // inexactly.
    driver.runFor(1.05);
    EXPECT_EQ(host->steps.back(), "after 1 scaled");
    driver.runFor(1.05);
    EXPECT_EQ(host->steps.back(), "after 1 unscaled");
    EXPECT_EQ(engine.sequencer().liveCount(), 0u);
}

TEST_F(Sequences, StopForGoodWhenTheHostIsHiddenOrDestroyed) {
    host->startSequence(host->everyFrame(100));
    driver.step(2);
    obj.hide();
    // Showing the host again in the same frame must not revive the sequence that the hide stopped.
    obj.show();
    driver.step(5);
    EXPECT_EQ(host->steps.size(), 3u) << "frames 0..2, then nothing after the hide";
    EXPECT_EQ(engine.sequencer().liveCount(), 0u);

    SequenceHandle h = host->startSequence(host->everyFrame(100));
    EXPECT_TRUE(h.running());
    // The handle outlives its host and can still be asked whether the sequence runs.
    engine.destroy(obj);
    driver.step(3);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(engine.sequencer().liveCount(), 0u);
}

TEST_F(Sequences, AStepThatHidesItsHostRunsToItsEnd) {
    host->startSequence(host->hidesItsHost());
    driver.step(3);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"before hide", "after hide, same step"}));
    EXPECT_EQ(engine.sequencer().liveCount(), 0u);
}

TEST_F(Sequences, CannotStartOnAHiddenHostAndCanBeStoppedByHandle) {
    SequenceHandle h = host->startSequence(host->everyFrame(10));
    driver.step(1);
    h.stop();
    driver.step(3);
    // Frame 0 ran on starting and frame 1 in the single step before stop().
    EXPECT_EQ(host->steps.size(), 2u);
    obj.hide();
    EXPECT_FALSE(host->startSequence(host->everyFrame(10)).running());
    // Still 2: the refused sequence did not even run its first step.
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(Sequences, WaitForAnAsynchronousLoadOnASurvivingHost) {
    // Without this the load would destroy the host, and the waiting sequence with it.
    engine.keepAcrossScenes(obj);
    engine.scenes().registerScene("Next", [](Engine& e) { e.createObject("next-root"); });
    auto op = engine.scenes().loadAsync("Next");
    host->startSequence(host->waitsForLoad(op));
    ASSERT_TRUE(driver.runUntil([&] { return op->isDone(); }, 5.0));
    // The operation may finish after the sequence was last looked at in that frame, so it gets one
    // more to resume.
    driver.step(1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(engine.find("/next-root").alive());
}

using DelayedCallsTest = Fixture;

TEST_F(DelayedCallsTest, RunOnHiddenHostsInOrderAndAreDroppedWithTheirHost) {
    std::vector<int> ran;
    host->after(0.25f, [&] { ran.push_back(2); });
    // Scheduled second but due first. With frames ending at 0.1, 0.2 and 0.3, this call runs in
    // the second frame and both 0.25 calls in the third.
    host->after(0.15f, [&] { ran.push_back(1); });
    host->after(0.25f, [&] { ran.push_back(3); });  // same time: in the order scheduled
    DelayedCallId cancelled = host->after(0.2f, [&] { ran.push_back(99); });
    host->cancelDelayed(cancelled);
    // Unlike a sequence, a delayed call survives the hiding of its host.
    obj.hide();
    driver.step(1);
    EXPECT_TRUE(ran.empty());
    driver.step(2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));

    SceneObject other = engine.createObject("other");
    Host* h2 = other.addComponent<Host>();
    h2->after(0.25f, [&] { ran.push_back(4); });
    engine.destroy(other);
    // Three frames reach 0.3, past the 0.25 at which the call would have run.
    driver.step(3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3})) << "a destroyed host's calls are dropped";
}

TEST_F(DelayedCallsTest, ACallScheduledForNowFromACallWaitsForTheNextFrame) {
    int n = 0;
    // The lambda captures its own std::function by reference so that it can schedule itself again.
    // Were a zero delay served within the same frame, the step would never end.
    std::function<void()> again = [&] {
        ++n;
        host->after(0.0f, again);
    };
    host->after(0.0f, again);
    driver.step(1);
    EXPECT_EQ(n, 1);
    driver.step(1);
    EXPECT_EQ(n, 2);
}

TEST_F(DelayedCallsTest, DestroyAfterADelay) {
    SceneObject doomed = engine.createObject("doomed");
    engine.destroy(doomed, 0.5f);
    // 0.45 stops short of the 0.5 delay; the further 0.2 brings the total to 0.65, past it.
    driver.runFor(0.45);
    EXPECT_TRUE(doomed.alive());
    driver.runFor(0.2);
    EXPECT_FALSE(doomed.alive());
}

}  // namespace
}  // namespace cl
