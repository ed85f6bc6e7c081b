/*
 * Checks how raw key and mouse calls become per-frame input. Calls made between frames are
 * gathered into one snapshot when the driver steps, and KeyWatcher reads it in its update, adding
 * up edges and held frames.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"

namespace cl {
namespace {

// Reads the snapshot the way a controller would, once per frame.
class KeyWatcher : public Behaviour {
    CL_COMPONENT(KeyWatcher)
public:
    int downs = 0, ups = 0, heldFrames = 0;
    glm::vec2 lastDelta{0};
protected:
    void update() override {
        // Each query adds 0 or 1, so the totals count frames, not presses.
        downs += input().keyDown(Key::Space);
        ups += input().keyUp(Key::Space);
        heldFrames += input().key(Key::Space);
        lastDelta = input().mouseDelta();
    }
};

TEST(Input, EachFrameSeesOneSnapshotAndShortTapsStillCount) {
    Engine engine;
    HeadlessDriver driver(engine);
    auto* w = engine.createObject("w").addComponent<KeyWatcher>();
    driver.step(1);

    engine.input().setKey(Key::Space, true);
    driver.step(3);
    EXPECT_EQ(w->downs, 1);
    EXPECT_EQ(w->heldFrames, 3);
    engine.input().setKey(Key::Space, false);
    driver.step(1);
    EXPECT_EQ(w->ups, 1);

    // Down and up between two frames: the frame still sees both edges.
    engine.input().setKey(Key::Space, true);
    engine.input().setKey(Key::Space, false);
    driver.step(1);
    EXPECT_EQ(w->downs, 2);
    EXPECT_EQ(w->ups, 2);
    // The key was up again before the frame, so it is not held and the earlier 3 stays.
    EXPECT_EQ(w->heldFrames, 3);

    engine.input().setMousePosition({100, 50});
    driver.step(1);
    engine.input().setMousePosition({110, 45});
    driver.step(1);
    // The difference between the two frames' positions: 110 - 100 and 45 - 50.
    EXPECT_EQ(w->lastDelta, glm::vec2(10, -5));
    EXPECT_EQ(engine.input().touch(5).phase, TouchPhase::Began) << "a touch out of range is a resting default";
}

TEST(Input, KeyNamesRoundTrip) {
    for (std::size_t i = 1; i < static_cast<std::size_t>(Key::Count); ++i) {
        Key k = static_cast<Key>(i);
        EXPECT_EQ(parseKey(keyName(k)), k);
    }
    EXPECT_FALSE(parseKey("Hyper"));
}

}  // namespace
}  // namespace cl
