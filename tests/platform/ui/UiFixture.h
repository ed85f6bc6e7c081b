#pragma once
// A headless engine with the widget service and a full-screen canvas, plus a component that
// records the calls its bound operations receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/Event.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiSystem.h"

namespace cl::test {

class UiRecorder : public Behaviour {
    CL_COMPONENT(UiRecorder)
public:
    std::vector<std::string> calls;
    void Note() { calls.push_back("Note"); }
    void Hit(int n) { calls.push_back("Hit " + std::to_string(n)); }
    void Value(float v) { calls.push_back("Value " + std::to_string(v)); }
    void Flag(bool b) { calls.push_back(b ? "Flag on" : "Flag off"); }
    void Text(const std::string& t) { calls.push_back("Text " + t); }
    // Shows the object at `showOnNote` when Note runs (a loading panel, say).
    SceneObject showOnNote;
    void NoteAndShow() {
        calls.push_back("Note");
        if (showOnNote.alive()) showOnNote.show();
    }
};

class UiTest : public ::testing::Test {
protected:
    UiTest() : driver(engine), ui(installUi(engine)) {
        registerUiTypes(typeRegistry(engine));
        typeRegistry(engine)
            .add<UiRecorder>("UiRecorder")
            .op("Note", &UiRecorder::Note)
            .op("Hit", &UiRecorder::Hit)
            .op("Value", &UiRecorder::Value)
            .op("Flag", &UiRecorder::Flag)
            .op("Text", &UiRecorder::Text)
            .op("NoteAndShow", &UiRecorder::NoteAndShow);
        ui.setScreenSize({1920, 1080});
        canvas = engine.createObject("Canvas");
        canvasComp = canvas.addComponent<Canvas>();
        canvasComp->matchWidthOrHeight = 1.0f;  // follow the height: reference pixels stay square
        recorder = engine.createObject("Controller").addComponent<UiRecorder>();
    }

    // An object with a rectangle of `size` reference pixels centred at `pos` from the parent's centre.
    SceneObject box(const std::string& name, SceneObject parent, glm::vec2 pos, glm::vec2 size) {
        SceneObject o = engine.createObject(name, parent);
        auto* rt = o.addComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
    SceneObject panel(const std::string& name, SceneObject parent, glm::vec2 pos, glm::vec2 size) {
        SceneObject o = box(name, parent, pos, size);
        o.addComponent<Panel>();
        return o;
    }
    Button* button(const std::string& name, SceneObject parent, glm::vec2 pos = {0, 0},
                   glm::vec2 size = {200, 80}) {
        SceneObject o = box(name, parent, pos, size);
        o.addComponent<Image>();
        return o.addComponent<Button>();
    }

    Engine engine;
    HeadlessDriver driver;
    UiSystem& ui;
    SceneObject canvas;
    Canvas* canvasComp = nullptr;
    UiRecorder* recorder = nullptr;
};

}  // namespace cl::test
