/*
 * Drives a slider, a text field, a screen transition and a shine in a headless engine, by direct
 * calls and by simulated pointer and text input. The slider and field fixtures each build one
 * widget and bind its event to the recorder, so a test can check both the widget's state and the
 * calls it sent out. Recorded calls pile up through a test, so later expectations include the
 * earlier ones. The two effects are checked by running the driver for a set time and reading how
 * far they have got.
 */
#include "UiFixture.h"

namespace cl::test {
namespace {

using Strings = std::vector<std::string>;

class SliderTest : public UiTest {
protected:
    SliderTest() {
        SceneObject o = box("SoundSlider", canvas, {0, 0}, {400, 40});  // x 760..1160
        o.addComponent<Image>();
        slider = o.addComponent<Slider>();
        // With no size of its own, the fill gets its width from its anchors alone: the left one is
        // pinned here, and the slider's value decides how far it reaches.
        fill = box("Fill", o, {0, 0}, {0, 0});
        fill.getComponent<RectTransform>()->anchorMin = {0, 0};
        slider->fillRect = fill;
        // The operation is looked up by name, so it has to match one the base fixture registered.
        slider->onValueChanged.add(recorder, "UiRecorder.Value");
    }
    Slider* slider = nullptr;
    SceneObject fill;
};

TEST_F(SliderTest, SettingTheValueFromCodeRunsTheBindingWithTheNewValue) {
    slider->setValue(0.25f);
    EXPECT_EQ(recorder->calls, Strings{"Value 0.250000"});
    slider->setValue(0.25f);  // unchanged: nothing runs
    slider->setValue(7.0f);   // clamped to the range
    EXPECT_EQ(slider->value, 1.0f);
    slider->setValue(std::nanf(""));  // refused
    EXPECT_EQ(slider->value, 1.0f);
    EXPECT_EQ(recorder->calls, (Strings{"Value 0.250000", "Value 1.000000"}));

    // Half of the 400-pixel track is 200, and the call count stays at two because this setter
    // skips the binding.
    slider->setValueWithoutNotify(0.5f);
    EXPECT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(ui.rectOf(fill)->w, 200.0f);  // the fill follows the value

    slider->minValue = 1;
    slider->maxValue = 5;
    slider->wholeNumbers = true;
    // With whole numbers on, 2.6 rounds to 3, which lies (3 - 1) / (5 - 1) = 0.5 of the way along
    // the range.
    slider->setValue(2.6f);
    EXPECT_EQ(slider->value, 3.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
}

TEST_F(SliderTest, ADragRunsTheSameBinding) {
    // The track starts at x 760 and is 400 wide, so 300 along it gives 0.75 and 100 along gives
    // 0.25. The release repeats the last position and adds no call.
    ui.pointerDown({760 + 300, 540});
    EXPECT_FLOAT_EQ(slider->value, 0.75f);
    ui.pointerMove({760 + 100, 545});
    ui.pointerMove({2000, 545});  // past the end: clamped
    ui.pointerUp({2000, 545});
    EXPECT_EQ(recorder->calls, (Strings{"Value 0.750000", "Value 0.250000", "Value 1.000000"}));

    // A press at the left end would mean 0, so a value still at 1 shows that the locked slider
    // ignored it.
    slider->interactable = false;
    ui.pointerDown({760, 540});
    ui.pointerUp({760, 540});
    EXPECT_EQ(slider->value, 1.0f);
}

class FieldTest : public UiTest {
protected:
    FieldTest() {
        SceneObject o = box("NameField", canvas, {0, 0}, {600, 80});
        o.addComponent<Image>();
        field = o.addComponent<InputField>();
        field->placeholder = "Enter name";
        field->characterLimit = 5;
        SceneObject text = box("Text", o, {0, 0}, {600, 80});
        field->textComponent = text.addComponent<Label>();
        // Both labels are as large as the field and lie over it, so they are left out of hit
        // testing to let a press reach the field itself.
        text.getComponent<Label>()->raycastTarget = false;
        field->onEndEdit.add(recorder, "UiRecorder.Text");
        SceneObject hint = box("Placeholder", o, {0, 0}, {600, 80});
        field->placeholderComponent = hint.addComponent<Label>();
        field->placeholderComponent->raycastTarget = false;
    }
    InputField* field = nullptr;
};

TEST_F(FieldTest, TypedTextIsKeptWithinTheLimit) {
    PressResult r = ui.typeText("/Canvas/NameField", "Coachline");
    EXPECT_TRUE(r) << r.message;
    EXPECT_EQ(field->text, "Coach");
    EXPECT_EQ(field->textComponent->text, "Coach");
    EXPECT_EQ(recorder->calls, Strings{"Text Coach"});  // the edit ended once
    EXPECT_FALSE(field->placeholderComponent->object().shownSelf());
    field->Clear();
    EXPECT_TRUE(field->placeholderComponent->object().shownSelf());
    EXPECT_EQ(field->placeholderComponent->text, "Enter name");

    // The limit counts characters, not bytes; control characters and broken bytes are dropped.
    struct Case {
        std::string typed, kept;
    };
    // "Zoë Å" is five characters but seven bytes. Each case starts with the previous one's text
    // still in the field, so the results also show that typing replaces the old text. The literal
    // is split after \x7f because the d would otherwise be read as part of the hex escape.
    for (const Case& c : {Case{"Zoë Ålund", "Zoë Å"}, Case{"a\nb\tc\x7f" "d", "abcd"},
                          Case{"ab\xC3", "ab"}, Case{"\xFF\xFEok", "ok"}, Case{"", ""}}) {
        SCOPED_TRACE(c.typed);
        ui.typeText("/Canvas/NameField", c.typed);
        EXPECT_EQ(field->text, c.kept);
    }
}

TEST_F(FieldTest, TheFrontEndFocusesTypesAndEnds) {
    ui.pointerDown({960, 540});
    ui.pointerUp({960, 540});
    ASSERT_EQ(ui.focusedField(), field);
    ui.textInput("Jö");
    // Two characters are already in, so only "rge" fits.
    ui.textInput("rgen!");  // cut at five
    EXPECT_EQ(field->text, "Jörge");
    ui.backspace();  // one character, not one byte
    ui.backspace();
    ui.backspace();
    EXPECT_EQ(field->text, "Jö");
    ui.backspace();
    EXPECT_EQ(field->text, "J");
    EXPECT_TRUE(recorder->calls.empty());
    ui.pointerDown({10, 10});  // a press elsewhere ends the edit
    EXPECT_EQ(ui.focusedField(), nullptr);
    EXPECT_EQ(recorder->calls, Strings{"Text J"});
    ui.textInput("x");  // nothing focused: goes nowhere
    EXPECT_EQ(field->text, "J");
}

TEST_F(FieldTest, ACoveredOrLockedFieldTakesNoText) {
    panel("Dialog", canvas, {0, 0}, {800, 400});
    EXPECT_EQ(ui.typeText("/Canvas/NameField", "Bob").outcome, PressOutcome::Covered);
    // The dialog has to go first, or the second attempt would still be reported as covered.
    engine.destroyNow(canvas.find("Dialog"));
    field->interactable = false;
    EXPECT_EQ(ui.typeText("/Canvas/NameField", "Bob").outcome, PressOutcome::NotInteractable);
    EXPECT_EQ(field->text, "");
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(UiTest, ATransitionCoversAndUncoversOverItsLength) {
    SceneObject settings = engine.createObject("Transition");
    auto* t = settings.addComponent<ScreenTransition>();
    t->duration = 1.0f;
    t->color = {0, 0, 0, 1};
    // The argument delays the start: half a second in, nothing is covered yet, and the one-second
    // run ends at 1.5 s. Cover peaks at the halfway point, so it changes twice as fast as progress
    // and gets twice the tolerance.
    t->play(0.5f);
    EXPECT_TRUE(t->playing());
    driver.runFor(0.5);
    EXPECT_NEAR(t->cover(), 0.0f, 1e-4f);
    driver.runFor(0.5);
    EXPECT_NEAR(t->progress(), 0.5f, 0.02f);
    EXPECT_NEAR(t->cover(), 1.0f, 0.04f);
    ASSERT_FALSE(ui.drawList().empty());
    const DrawItem& top = ui.drawList().back();
    EXPECT_EQ(top.kind, DrawKind::Transition);
    EXPECT_EQ(top.rect, (UiRect{0, 0, 1920, 1080}));
    EXPECT_NEAR(top.color.a, t->cover(), 1e-6f);
    EXPECT_EQ(ui.activeTransitions(), std::vector<ScreenTransition*>{t});
    driver.runFor(0.6);
    EXPECT_FALSE(t->playing());
    EXPECT_TRUE(ui.activeTransitions().empty());

    // A wipe covers from the left, then uncovers from the left.
    t->kind = TransitionKind::Wipe;
    t->play();
    // A quarter of the way through, the covered part is half of the 1000 width; at three quarters
    // its left edge has reached 500.
    driver.runFor(0.25);
    EXPECT_NEAR(t->coveredRect({1000, 500}).w, 500.0f, 25.0f);
    driver.runFor(0.5);
    EXPECT_NEAR(t->coveredRect({1000, 500}).x, 500.0f, 25.0f);
}

TEST_F(UiTest, AShineSweepsOverItsWidgetAndRests) {
    Button* level = button("Level3", canvas);
    auto* shine = level->object().addComponent<ShineEffect>();
    shine->duration = 1.0f;
    shine->interval = 1.0f;
    driver.step();
    shine->Play();
    driver.runFor(0.5);
    EXPECT_NEAR(shine->sweepPosition(), 0.5f, 0.02f);
    EXPECT_NEAR(ui.drawList().back().shine, shine->sweepPosition(), 1e-6f);
    // One cycle is a second of sweep and a second of rest: 1.5 s falls in the rest, and 2.25 s is
    // a quarter into the second sweep.
    driver.runFor(1.0);
    EXPECT_EQ(shine->sweepPosition(), -1.0f);  // resting
    driver.runFor(0.75);
    EXPECT_NEAR(shine->sweepPosition(), 0.25f, 0.02f);  // the next sweep
    shine->setEnabled(false);
    EXPECT_EQ(shine->sweepPosition(), -1.0f);
    EXPECT_EQ(ui.drawList().back().shine, -1.0f);
}

}  // namespace
}  // namespace cl::test
