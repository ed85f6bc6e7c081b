/*
 * Turns button operations without parameters into analytics events. Each goes through forward(),
 * which checks the network and hands the level as text to the matching AnalyticsEvents operation.
 */
#include "services/AnalyticsCall.h"

#include <string>

#include "services/AnalyticsEvents.h"
#include "services/NetworkGuard.h"

namespace cl {
namespace {

// Op is a pointer to a static AnalyticsEvents operation that takes the engine and a string.
// Without network the call ends here, before the client lookup and the consent check. With level 0
// the operation gets "0", so LevelPause ends up as "level_pause_0".
template <class Op>
void forward(const AnalyticsCall& self, int level, Op op) {
    if (hasNetwork(self.engine())) op(self.engine(), std::to_string(level));
}

}  // namespace

void AnalyticsCall::LevelPause() { forward(*this, LevelIndex, AnalyticsEvents::LevelPause); }
void AnalyticsCall::LevelResume() { forward(*this, LevelIndex, AnalyticsEvents::LevelResume); }
void AnalyticsCall::LevelRestart() { forward(*this, LevelIndex, AnalyticsEvents::LevelRestart); }
void AnalyticsCall::LevelHome() { forward(*this, LevelIndex, AnalyticsEvents::LevelHome); }
void AnalyticsCall::LevelComplete() { forward(*this, LevelIndex, AnalyticsEvents::LevelComplete); }
void AnalyticsCall::LevelFail() { forward(*this, LevelIndex, AnalyticsEvents::LevelFail); }
void AnalyticsCall::LevelStart() { forward(*this, LevelIndex, AnalyticsEvents::LevelStart); }
void AnalyticsCall::LevelSelect() { forward(*this, LevelIndex, AnalyticsEvents::LevelSelect); }
void AnalyticsCall::LevelNext() { forward(*this, LevelIndex, AnalyticsEvents::LevelNext); }
void AnalyticsCall::SelectVehicle() { forward(*this, LevelIndex, AnalyticsEvents::SelectVehicle); }

}  // namespace cl
