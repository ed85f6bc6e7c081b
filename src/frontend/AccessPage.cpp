/*
 * Shows the stored UI scale and assisted-driving choice and passes changes back to the settings,
 * with opening the page and changing a value both ending in showScale() or showAssist().
 */
#include "frontend/AccessPage.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Widgets.h"
#include "services/GameSettings.h"

namespace cl {

void AccessPage::onShown() {
    float scale = settings::storedUiScale(engine());
    if (Slider* s = UiScaleSlider.get()) s->setValueWithoutNotify(scale);
    showScale(scale);
    showAssist(settings::assistedDriving(engine()));
}

void AccessPage::UpdateUiScale() {
    Slider* s = UiScaleSlider.get();
    if (!s) return;
    float kept = settings::chooseUiScale(engine(), s->value);
    // The settings may keep another value than the one asked for; the handle then moves there
    // without notifying, so the correction does not arrive as a new change.
    if (kept != s->value) s->setValueWithoutNotify(kept);
    showScale(kept);
}

void AccessPage::ActivateAssist_(bool status_) {
    settings::chooseAssistedDriving(engine(), status_);
    showAssist(status_);
}

void AccessPage::showScale(float scale) {
    // Rounds, so a product just short of 115 still reads 115 %.
    if (Label* l = UiScaleText.get()) l->text = std::to_string(static_cast<int>(std::lround(scale * 100.0f))) + " %";
}

void AccessPage::showAssist(bool on) {
    setShownIfSet(AssistOn, on);
    setShownIfSet(AssistOff, !on);
}

}  // namespace cl
