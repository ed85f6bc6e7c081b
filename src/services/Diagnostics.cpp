/*
 * Switches the on-screen readouts on and off, creating them the first time they are shown and
 * hiding them afterwards. The profile reader is found through a reference kept per engine, so one
 * that exists already is reused, while the frame-rate label is created under the toggle's own
 * object and remembered in fps_.
 */
#include "services/Diagnostics.h"

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "services/FpsScript.h"
#include "services/ProfileReader.h"

namespace cl {

void DiagnosticsToggle::update() {
    if (input().keyDown(Key::F3)) setShown(!shown_);
}

void DiagnosticsToggle::setShown(bool shown) {
    shown_ = shown;
    Engine& e = engine();
    Ref<ProfileReader>& reader = ProfileReader::profileReader(e);
    // A missing reader is created only on the way to shown; hiding when there is none does
    // nothing.
    if (shown && !reader) {
        SceneObject o = e.createObject("ProfileReader");
        o.addComponent<ProfileReader>();  // keeps itself across scene loads
    } else if (reader) {
        reader->object().setShown(shown);
    }
    // Built once: later calls find fps_ alive and only change its visibility below. Should the
    // object be gone, the next show builds it anew.
    if (shown && !fps_.alive()) {
        fps_ = e.createObject("FpsDisplay", object());
        auto* canvas = fps_.addComponent<Canvas>();
        canvas->referenceResolution = {1280.0f, 720.0f};
        canvas->sortOrder = 1000;
        SceneObject line = e.createObject("Text", fps_);
        line.addComponent<RectTransform>()->place({0.5f, 1.0f}, {560.0f, 24.0f}, {0.0f, -308.0f});
        auto* label = line.addComponent<Label>();
        label->fontSize = 15.0f;
        label->alignment = TextAlign::UpperCenter;
        label->wrap = false;
        label->color = Color{1.0f, 0.88f, 0.4f, 1.0f};
        label->raycastTarget = false;
        fps_.addComponent<FpsScript>()->fpsText = label;
    }
    setShownIfSet(fps_, shown);
}

DiagnosticsToggle& installDiagnostics(Engine& engine, bool shown) {
    SceneObject o = engine.createObject("Diagnostics");
    engine.keepAcrossScenes(o);
    auto* toggle = o.addComponent<DiagnosticsToggle>();
    // shown_ starts as false, so a hidden start needs no call, and the readouts are not built
    // until they are first shown.
    if (shown) toggle->setShown(true);
    return *toggle;
}

}  // namespace cl
