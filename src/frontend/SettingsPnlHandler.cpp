#include "frontend/SettingsPnlHandler.h"

#include "platform/core/Log.h"
#include "platform/ui/Controls.h"

namespace cl {

// The first page is up when the panel first opens; the others are left as placed.
void SettingsPnlHandler::start() {
    if (!PnlButtons_.empty()) setShownIfSet(PnlButtons_.front(), true);
}

void SettingsPnlHandler::SelectPnl_(int pnlNumber_) {
    if (pnlNumber_ < 0 || pnlNumber_ >= static_cast<int>(PnlButtons_.size())) {
        log::error(str("SettingsPnlHandler on ", object().path(), ": page ", pnlNumber_, " is outside the ",
                       PnlButtons_.size(), " pages"));
        return;
    }
    for (const SceneObject& page : PnlButtons_) setShownIfSet(page, false);
    setShownIfSet(PnlButtons_[static_cast<std::size_t>(pnlNumber_)], true);
}

}  // namespace cl
