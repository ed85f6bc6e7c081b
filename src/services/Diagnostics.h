#pragma once
// The diagnostics readouts on demand: F3 shows and hides them in any scene. Shown, they are a
// ProfileReader (frame time, rates and memory, at the top in the middle) and below it an
// FpsScript label with the scene's path; both live on objects kept across scene loads.

#include "platform/core/Object.h"

namespace cl {

class DiagnosticsToggle : public Behaviour {
    CL_COMPONENT(DiagnosticsToggle)
public:
    void setShown(bool shown);
    bool shown() const { return shown_; }

protected:
    void update() override;

private:
    bool shown_ = false;
    SceneObject fps_;
};

// A kept-across-scenes "Diagnostics" object with the toggle, the readouts shown from the start
// when `shown`. Returns the toggle.
DiagnosticsToggle& installDiagnostics(Engine& engine, bool shown);

}  // namespace cl
