/*
 * Checks that widgets can be set up from content: fields read from JSON by name, events bound to
 * named operations, and references inside a template carried over to its copies. The type registry
 * links the parts, since it finds a component's fields and operations by string and remaps its
 * references on cloning. Results are read back through the recorder, the draw list and the
 * laid-out rectangles.
 */
#include "UiFixture.h"
#include "support/ImmediateContent.h"

namespace cl::test {
namespace {

// Looks up the component's type, then reads each JSON key into the field of that name. It returns
// void because a fatal ASSERT leaves only the current function and needs a void return type, so
// the calling test carries on after a failure here.
void fill(Engine& engine, Component& c, const char* json) {
    const TypeInfo* info = typeRegistry(engine).find(c.typeName());
    ASSERT_NE(info, nullptr) << c.typeName();
    ImmediateContext ctx(&engine);
    Json j = Json::parse(json);
    for (auto& [k, v] : j.items()) {
        const FieldInfo* f = info->field(k);
        ASSERT_NE(f, nullptr) << k;
        EXPECT_TRUE(f->read(&c, v, ctx)) << k;
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ctx.errors.empty()) << ctx.errors.front();
}

TEST_F(UiTest, ContentSetsWidgetFieldsAndBindsEventsByName) {
    SceneObject o = engine.createObject("Bar", canvas);
    fill(engine, *o.addComponent<RectTransform>(),
         R"({"anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 40]})");
    auto* img = o.addComponent<Image>();
    fill(engine, *img, R"({"imageType": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25, "color": "#FF000080"})");
    SceneObject s = engine.createObject("Volume", canvas);
    s.addComponent<RectTransform>();
    s.addComponent<Image>();
    auto* slider = s.addComponent<Slider>();
    fill(engine, *slider,
         R"({"maxValue": 10, "wholeNumbers": true, "fillRect": "/Canvas/Bar",
             "onValueChanged": [{"target": "/Controller", "call": "UiRecorder.Value"},
                                {"target": "/Controller", "call": "UiRecorder.Hit", "arg": 7}]})");

    slider->setValue(4.4f);
    // wholeNumbers turns 4.4 into 4 before the event is sent. Both bindings then run in the order
    // listed, the second with its own argument of 7.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Value 4.000000", "Hit 7"}));
    const DrawItem& bar = ui.drawList().at(0);
    EXPECT_EQ(bar.object, o);
    EXPECT_EQ(bar.filledRect().w, bar.rect.w * 0.25f);
    // The last two hex digits of the colour are alpha: 0x80 is 128, giving 128 / 255.
    EXPECT_NEAR(bar.color.a, 128 / 255.0f, 1e-6f);

    // Operations are callable by name, as scene events call them.
    typeRegistry(engine).find("Image")->op("SetFillAmount")->call(*img, OpArg{2.0f});
    // The operation was given 2.0, and the amount is held to its upper limit of 1.
    EXPECT_EQ(img->fillAmount, 1.0f);
    for (const char* type : {"Canvas", "Panel", "Label", "Button", "Toggle", "InputField", "ScrollView",
                             "GridLayout", "ListLayout", "ScreenTransition", "ShineEffect"})
        EXPECT_NE(typeRegistry(engine).find(type), nullptr) << type;
}

TEST_F(UiTest, ACopyOfAWidgetTemplatePointsAtItsOwnParts) {
    // Must be in place before instantiate is called, since it redirects references such as
    // fillRect from the template's parts to the copy's.
    engine.setCloneRemapper([this](Component& c, const CloneMap& m) { typeRegistry(engine).remapFields(c, m); });
    SceneObject list = box("List", canvas, {0, 0}, {600, 600});
    list.addComponent<ListLayout>();
    SceneObject tpl = box("Entry", canvas, {0, 0}, {600, 100});
    tpl.addComponent<Image>();
    auto* slider = tpl.addComponent<Slider>();
    SceneObject tplFill = box("Fill", tpl, {0, 0}, {0, 0});
    slider->fillRect = tplFill;
    tpl.hide();

    SceneObject a = engine.instantiate(tpl, list);
    SceneObject b = engine.instantiate(tpl, list);
    // The template was hidden before copying, so the copies are shown explicitly.
    a.show();
    b.show();
    auto* sa = a.getComponent<Slider>();
    EXPECT_EQ(sa->fillRect, a.find("Fill"));
    sa->setValue(0.5f);
    // Half of the 600-wide entry is 300. The other copy keeps its value of 0 and a width of 0,
    // which shows that the two share no fill object.
    EXPECT_EQ(ui.rectOf(a.find("Fill"))->w, 300.0f);
    EXPECT_EQ(ui.rectOf(b.find("Fill"))->w, 0.0f);
    EXPECT_EQ(ui.rectOf(b)->top(), ui.rectOf(a)->y);  // listed one under the other
}

}  // namespace
}  // namespace cl::test
