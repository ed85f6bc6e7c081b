/*
 * Runs an event whose second of four listeners destroys the object holding that event, and checks
 * that the listeners behind it are still dealt with. The counter sits on a separate object, so its
 * tally outlives the destruction and can be read afterwards.
 */
#include <gtest/gtest.h>

#include "platform/content/Event.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

class SelfDestroyer : public Behaviour {
    CL_COMPONENT(SelfDestroyer)
public:
    Event onPress;
    int calls = 0;
    void Count() { ++calls; }
    void Vanish() { engine().destroyNow(object()); }
};

TEST(Event, ACallThatDestroysTheEventsOwnerEndsTheRunSafely) {
    Engine engine;
    typeRegistry(engine).add<SelfDestroyer>("SelfDestroyer").op("Count", &SelfDestroyer::Count).op("Vanish", &SelfDestroyer::Vanish);
    log::setEcho(false);
    SceneObject other = engine.createObject("Other");
    auto* counter = other.addComponent<SelfDestroyer>();
    SceneObject button = engine.createObject("Button");
    auto* owner = button.addComponent<SelfDestroyer>();
    owner->onPress.add(counter, "SelfDestroyer.Count");
    owner->onPress.add(owner, "SelfDestroyer.Vanish");  // frees the event being run
    owner->onPress.add(counter, "SelfDestroyer.Count");
    owner->onPress.add(owner, "SelfDestroyer.Count");   // its target is gone by now
    owner->onPress.invoke();
    log::setEcho(true);
    // From here on owner dangles, so the test reads only the handle and the counter.
    EXPECT_FALSE(button.alive());
    EXPECT_EQ(counter->calls, 2);
    EXPECT_TRUE(log::contains("its target is gone"));
}

}  // namespace
}  // namespace cl
