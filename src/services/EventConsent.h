#pragma once
// The player's answer to "may the game record its events?". Asked once, on the first start, by
// the consent dialog; changed on the privacy page. Until the player allows it, no analytics event
// is recorded and the second analytics client is not started: every call site behaves as if the
// device had no network, for analytics only (ads are our own house ads and still show).

#include <string_view>

namespace cl {

class Engine;

enum class EventConsent { NotAsked = 0, Allowed = 1, Refused = 2 };

// The saved key: 0 not asked yet, 1 allowed, 2 refused. Any other value counts as not asked.
inline constexpr std::string_view kEventConsentKey = "EventRecordingConsent";

EventConsent eventConsent(Engine& engine);
// Saves the answer; allowing starts the second analytics client if it has not started yet.
void setEventConsent(Engine& engine, EventConsent consent);
// True only when the player has allowed event recording.
bool eventsAllowed(Engine& engine);

}  // namespace cl
