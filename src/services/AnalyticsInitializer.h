#pragma once
// Starts the second analytics client when its scene starts. The four answers to a tracking
// authorisation request each initialise it too; nothing in the game asks that question. Either
// waits for the player to allow event recording.

#include "platform/core/Object.h"

namespace cl {

class AnalyticsInitializer : public Behaviour {
    CL_COMPONENT(AnalyticsInitializer)
public:
    void OnTrackingNotDetermined() { Initialize(); }
    void OnTrackingRestricted() { Initialize(); }
    void OnTrackingDenied() { Initialize(); }
    void OnTrackingAuthorized() { Initialize(); }

protected:
    // Desktop builds are never the platform that must ask first, so this always initialises.
    void start() override { Initialize(); }

private:
    void Initialize();
};

}  // namespace cl
