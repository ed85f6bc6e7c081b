#pragma once
// The pages of a settings panel (sound, graphics, controls, ...): one shown at a time.

#include <vector>

#include "platform/core/Object.h"

namespace cl {

class Button;

class SettingsPnlHandler : public Behaviour {
    CL_COMPONENT(SettingsPnlHandler)
public:
    std::vector<SceneObject> PnlButtons_;     // the pages, set by the designer
    std::vector<Ref<Button>> SettingsBtn_;    // the buttons that open them; nothing reads them

    // Shows page pnlNumber_ and hides the others; a number outside the pages is logged and the
    // pages stay as they are.
    void SelectPnl_(int pnlNumber_);

protected:
    void start() override;
};

}  // namespace cl
