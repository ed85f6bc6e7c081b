#pragma once
// A forwarder that buttons bind to: each operation sends the AnalyticsEvents operation of the same
// name with the decimal text of LevelIndex, when the device has network.

#include "platform/core/Object.h"

namespace cl {

class AnalyticsCall : public Component {
    CL_COMPONENT(AnalyticsCall)
public:
    void LevelPause();
    void LevelResume();
    void LevelRestart();
    void LevelHome();
    void LevelComplete();
    void LevelFail();
    void LevelStart();
    void LevelSelect();
    void LevelNext();
    void SelectVehicle();

private:
    // Nothing sets it, so every forwarder sends level 0.
    int LevelIndex = 0;
};

}  // namespace cl
