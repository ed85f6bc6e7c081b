/*
 * Checks that events can show and hide objects through named operations. A ShowHide without a
 * target acts on its own object, and one with a target acts on that instead, so a single button
 * carries one of each.
 */
#include <gtest/gtest.h>

#include "platform/content/Event.h"
#include "platform/controls/OnScreenControls.h"
#include "platform/controls/ShowHide.h"
#include "platform/core/Engine.h"

namespace cl {
namespace {

TEST(ShowHide, ABoundButtonHidesItselfOrShowsAnotherObject) {
    Engine engine;
    registerControlTypes(typeRegistry(engine));
    SceneObject button = engine.createObject("Start");
    auto* self = button.addComponent<ShowHide>();
    SceneObject help = engine.createObject("Help");
    help.hide();
    auto* other = button.addComponent<ShowHide>();
    other->target = help;

    Event onClick;
    onClick.add(other, "ShowHide.Show");
    onClick.add(self, "ShowHide.Hide");
    onClick.invoke();
    EXPECT_FALSE(button.shownSelf());
    EXPECT_TRUE(help.shownSelf());

    Event toggle;
    toggle.add(other, "ShowHide.Toggle");
    toggle.invoke();
    EXPECT_FALSE(help.shownSelf());
    Event set;
    // The argument is bound when the listener is added; invoke() takes none.
    set.add(self, "ShowHide.SetShown", OpArg{true});
    set.invoke();
    EXPECT_TRUE(button.shownSelf());
}

}  // namespace
}  // namespace cl
