/*
 * Exercises pressing and drawing of widgets through the UI service, with a recorder object bound
 * to widget events as the witness. Presses come in two ways: by object path, which returns an
 * outcome, a message and any blocker, and by raw pointer down, move and up in screen pixels. The
 * recorder's calls pile up for the length of a test, so later counts include earlier presses
 * unless the list is cleared. The last test reads the draw list and rectangles instead, to fix the
 * drawing order and the scaling.
 */
#include "UiFixture.h"

#include "platform/core/Log.h"

namespace cl::test {
namespace {

using Strings = std::vector<std::string>;

TEST_F(UiTest, PressByPathRunsTheBindingsInOrder) {
    Button* next = button("Next", canvas);
    next->onClick.add(recorder, "UiRecorder.Hit", 1);
    next->onClick.add(recorder, "UiRecorder.Note");
    next->onClick.add(recorder, "UiRecorder.Hit", 2);

    // The three bindings mix two operations and different arguments, so a wrong order, a lost
    // argument or a dropped duplicate each shows up in the recorded list.
    PressResult r = ui.press("/Canvas/Next");
    EXPECT_TRUE(r) << r.message;
    EXPECT_EQ(recorder->calls, (Strings{"Hit 1", "Note", "Hit 2"}));

    // A label on the button is part of it: the press goes through to the button.
    SceneObject text = box("Label", next->object(), {0, 0}, {200, 80});
    // The label has the button's own size of 200 x 80 and is its child, so it lies over the whole
    // button. The second press runs the same three bindings again: 3 + 3 = 6 calls.
    text.addComponent<Label>()->text = "Next";
    EXPECT_TRUE(ui.press("/Canvas/Next"));
    EXPECT_EQ(recorder->calls.size(), 6u);
}

TEST_F(UiTest, APanelShownLaterOnTopTakesThePress) {
    panel("Behind", canvas, {0, 0}, {800, 600});  // an earlier sibling is drawn beneath
    // Created after Behind, so it is drawn above that panel and can be pressed although the panel
    // spans the same spot.
    Button* next = button("Next", canvas);
    next->onClick.add(recorder, "UiRecorder.Note");
    EXPECT_TRUE(ui.press("/Canvas/Next"));

    SceneObject cover = panel("Cover", canvas, {0, 0}, {800, 600});
    // Cover is the newest sibling and spans the button. The press is refused and runs no binding,
    // so the count stays at the one call made before the cover existed.
    PressResult r = ui.press("/Canvas/Next");
    EXPECT_EQ(r.outcome, PressOutcome::Covered);
    EXPECT_EQ(r.blocker, cover);
    EXPECT_NE(r.message.find("covered by /Canvas/Cover"), std::string::npos) << r.message;
    EXPECT_EQ(recorder->calls.size(), 1u);

    // A cover that lets the pointer through, or a hidden one, does not block.
    cover.getComponent<Panel>()->raycastTarget = false;
    EXPECT_TRUE(ui.press("/Canvas/Next"));
    cover.getComponent<Panel>()->raycastTarget = true;
    cover.hide();
    EXPECT_TRUE(ui.press("/Canvas/Next"));
    // One call before the cover, one with its raycastTarget off and one with it hidden. The flag
    // is turned on again before hiding, so the last press depends on the hiding alone.
    EXPECT_EQ(recorder->calls.size(), 3u);
}

TEST_F(UiTest, ALoadingPanelStopsASecondPressOfNext) {
    Button* next = button("Next", canvas);
    SceneObject loading = panel("LoadingPanel", canvas, {0, 0}, {1920, 1080});
    loading.hide();
    // The panel must be handed to the recorder before the first press, because the binding itself
    // shows it. The second press follows with no frame in between, so the cover has to count at
    // once.
    recorder->showOnNote = loading;
    next->onClick.add(recorder, "UiRecorder.NoteAndShow");

    EXPECT_TRUE(ui.press("/Canvas/Next"));
    PressResult second = ui.press("/Canvas/Next");
    EXPECT_EQ(second.outcome, PressOutcome::Covered);
    EXPECT_EQ(recorder->calls, Strings{"Note"});
}

TEST_F(UiTest, AButtonThatCannotBePressedSaysWhy) {
    // Each case makes one change to a working button and names the outcome it must give. Hiding
    // the button, hiding its parent and disabling the component all report Hidden.
    struct Case {
        const char* name;
        std::function<void(Button&)> spoil;
        PressOutcome expected;
    };
    const Case cases[] = {
        {"not interactable", [](Button& b) { b.interactable = false; }, PressOutcome::NotInteractable},
        {"hidden", [](Button& b) { b.object().hide(); }, PressOutcome::Hidden},
        {"parent hidden", [](Button& b) { b.object().parent().hide(); }, PressOutcome::Hidden},
        {"disabled", [](Button& b) { b.setEnabled(false); }, PressOutcome::Hidden},
        {"off screen", [](Button& b) { b.object().getComponent<RectTransform>()->anchoredPosition = {3000, 0}; },
         PressOutcome::OutOfView},
        {"no graphic catches", [](Button& b) { b.object().getComponent<Image>()->raycastTarget = false; },
         PressOutcome::NoHitArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round builds its own group, so one case's change cannot leak into the next.
        SceneObject group = box("Group", canvas, {0, 0}, {1920, 1080});
        Button* b = button("Btn", group);
        b->onClick.add(recorder, "UiRecorder.Note");
        c.spoil(*b);
        PressResult r = ui.press("/Canvas/Group/Btn");
        EXPECT_EQ(r.outcome, c.expected) << r.message;
        EXPECT_FALSE(r);
        EXPECT_TRUE(recorder->calls.empty());
        // The next round reuses the path /Canvas/Group/Btn, so this group must be gone before then
        // or the lookup could find the old button.
        engine.destroyNow(group);
    }

    // Created without a parent, so no canvas stands above the button inside it.
    SceneObject loose = engine.createObject("Loose");
    button("Btn", loose);
    EXPECT_EQ(ui.press("/Loose/Btn").outcome, PressOutcome::NotOnCanvas);
    EXPECT_EQ(ui.press("/Canvas/Missing").outcome, PressOutcome::NotFound);
    panel("Plain", canvas, {0, 0}, {10, 10});
    EXPECT_EQ(ui.press("/Canvas/Plain").outcome, PressOutcome::NotAWidget);
    // The press of the same missing path a few lines up may already have logged this message.
    // Clearing first ties the match to the press that follows.
    log::clearRecent();
    ui.press("/Canvas/Missing");
    EXPECT_TRUE(log::contains("press /Canvas/Missing: no such object"));
}

TEST_F(UiTest, PointerTapsClickOnReleaseOverTheSameButton) {
    Button* b = button("B", canvas);  // centred: 860..1060 × 500..580
    b->onClick.add(recorder, "UiRecorder.Note");
    ui.pointerDown({960, 540});
    EXPECT_TRUE(recorder->calls.empty());  // not before release
    ui.pointerUp({960, 540});
    EXPECT_EQ(recorder->calls.size(), 1u);

    // Released somewhere else: no click.
    ui.pointerDown({960, 540});
    ui.pointerUp({100, 100});
    EXPECT_EQ(recorder->calls.size(), 1u);

    // The pointer over a widget reaches the engine's input at the next frame.
    ui.pointerMove({960, 540});
    // Moving the pointer is not enough by itself: the engine's input takes up the new state when a
    // frame runs, so each check follows a step.
    driver.step();
    EXPECT_TRUE(engine.input().pointerOverWidget());
    ui.pointerMove({10, 10});
    driver.step();
    EXPECT_FALSE(engine.input().pointerOverWidget());
}

TEST_F(UiTest, AHeldButtonReportsItsPressAndReleaseWhereverThePointerComesUp) {
    Button* horn = button("Horn", canvas);  // centred: 860..1060 × 500..580
    // Down records 1, up records 0 and a click records a note, so the recorded list shows both
    // which events fired and in what order.
    horn->onPointerDown.add(recorder, "UiRecorder.Hit", 1);
    horn->onPointerUp.add(recorder, "UiRecorder.Hit", 0);
    horn->onClick.add(recorder, "UiRecorder.Note");

    ui.pointerDown({960, 540});
    EXPECT_TRUE(horn->isPressed());
    EXPECT_EQ(recorder->calls, Strings{"Hit 1"});
    ui.pointerMove({100, 100});  // slid off: still held until the finger lifts
    EXPECT_TRUE(horn->isPressed());
    ui.pointerUp({100, 100});
    EXPECT_FALSE(horn->isPressed());
    EXPECT_EQ(recorder->calls, (Strings{"Hit 1", "Hit 0"}));  // released, but no click

    // A tap: down, up, then the click.
    recorder->calls.clear();
    EXPECT_TRUE(ui.press("/Canvas/Horn"));
    EXPECT_EQ(recorder->calls, (Strings{"Hit 1", "Hit 0", "Note"}));

    // Hidden while held (a pause over the controls): the hold ends there and then.
    recorder->calls.clear();
    ui.pointerDown({960, 540});
    horn->object().hide();
    EXPECT_FALSE(horn->isPressed());
    EXPECT_EQ(recorder->calls, (Strings{"Hit 1", "Hit 0"}));
    // Hiding already sent the release, so the real pointer up must not send another: the count
    // stays at two, with no click either.
    ui.pointerUp({960, 540});
    EXPECT_EQ(recorder->calls.size(), 2u);

    // A button that cannot be pressed does not start a hold.
    horn->object().show();
    horn->interactable = false;
    recorder->calls.clear();
    ui.pointerDown({960, 540});
    ui.pointerUp({960, 540});
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(UiTest, ATogglePressFlipsItAndReportsTheState) {
    SceneObject o = box("Music", canvas, {0, 0}, {100, 100});
    o.addComponent<Image>();
    auto* t = o.addComponent<Toggle>();
    SceneObject check = box("Check", o, {0, 0}, {50, 50});
    // The check mark follows the state: the toggle starts on, so the first press turns it off and
    // hides the mark.
    t->graphic = check;
    t->onValueChanged.add(recorder, "UiRecorder.Flag");
    EXPECT_TRUE(ui.press("/Canvas/Music"));
    EXPECT_FALSE(t->isOn);
    EXPECT_FALSE(check.shownSelf());
    EXPECT_TRUE(ui.press("/Canvas/Music"));
    EXPECT_EQ(recorder->calls, (Strings{"Flag off", "Flag on"}));
    t->setIsOn(true);  // no change, no call
    EXPECT_EQ(recorder->calls.size(), 2u);
}

TEST_F(UiTest, DrawListIsDepthFirstWithStateTints) {
    SceneObject a = panel("A", canvas, {0, 0}, {400, 400});
    panel("A1", a, {0, 0}, {100, 100});
    Button* b = button("B", canvas, {500, 0});
    // Set before the draw list is read, so the item for B carries disabledColor in place of its
    // normal tint.
    b->interactable = false;
    SceneObject hidden = panel("Hidden", canvas, {0, 0}, {10, 10});
    hidden.hide();
    SceneObject label = box("Caption", a, {0, 150}, {300, 50});
    auto* l = label.addComponent<Label>();
    l->text = "Garage";
    l->fontSize = 40;

    // A second canvas with a lower sort order draws first.
    SceneObject back = engine.createObject("Back");
    back.addComponent<Canvas>()->sortOrder = -1;
    panel("Sky", back, {0, 0}, {50, 50});

    ui.setScreenSize({960, 540});  // half the reference height: scale 0.5
    std::vector<std::string> order;
    // Only names are compared: Sky comes first through its lower sort order, then A with its
    // children before A's sibling B. The hidden panel has no entry.
    for (const DrawItem& d : ui.drawList()) order.push_back(d.object.name());
    EXPECT_EQ(order, (Strings{"Sky", "A", "A1", "Caption", "B"}));

    const DrawItem& caption = ui.drawList()[3];
    EXPECT_EQ(caption.kind, DrawKind::Text);
    EXPECT_EQ(caption.text, "Garage");
    // Sizes in the draw list are screen pixels: 40 reference units at scale 0.5 give 20.
    EXPECT_FLOAT_EQ(caption.fontSizePx, 20.0f);
    EXPECT_EQ(ui.drawList()[4].color, b->disabledColor);
    // A is 400 units wide and high, so 200 pixels at scale 0.5. Centred on (480, 270), its corner
    // lies at 480 - 100 = 380 and 270 - 100 = 170.
    EXPECT_EQ(ui.rectOf(a), (UiRect{380, 170, 200, 200}));
    EXPECT_EQ(ui.rectOf(hidden), std::nullopt);
}

}  // namespace
}  // namespace cl::test
