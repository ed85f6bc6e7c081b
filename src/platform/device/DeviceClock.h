#pragma once
// The device's wall clock: the one place the game reads the time of day. In the game it is the
// machine's clock and time zone; tests and scripts set it (and it then runs on with the engine's
// unscaled time, as a real clock would while the game plays).
//
//   WallTime t = engine.service<DeviceClock>().now();   // an instant and the zone's offset there
//   clock.set(*parseIso8601("2026-03-01T09:00:00+01:00"));
//   clock.advance(24 * 3600.0);                        // "a day later"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cl {

class Engine;

// An instant (seconds since 1970-01-01 00:00:00 UTC, fraction kept) and the offset of the local
// time zone from UTC at that instant.
struct WallTime {
    double unixSeconds = 0.0;
    int offsetMinutes = 0;

    WallTime plusSeconds(double s) const { return {unixSeconds + s, offsetMinutes}; }
};

// ISO 8601 date and time with seven decimals of seconds and the offset, the round-trip form:
// "2026-12-24T07:46:06.1234567+01:00".
std::string formatRoundTrip(const WallTime& t);
// Reads "YYYY-MM-DDTHH:MM[:SS[.fraction]]" with "Z", "+hh:mm", "-hh:mm" (or "+hhmm") after it;
// without a zone the time is local in `localOffsetMinutes`. A space may stand for the "T".
// nullopt for anything else (a field out of range, a missing part, text after the end).
std::optional<WallTime> parseIso8601(std::string_view text, int localOffsetMinutes = 0);
// A length of time as scripts write it: "24h", "90m", "30s", "2d", "1h30m", "1.5h", a leading
// "-" for backwards, a bare number for seconds. nullopt for anything else.
std::optional<double> parseDuration(std::string_view text);

class DeviceClock {
public:
    // The machine's clock and zone until set.
    explicit DeviceClock(Engine* engine = nullptr) : engine_(engine) {}

    WallTime now() const;
    double unixNow() const { return now().unixSeconds; }

    // From here on the clock reads t, running on with the engine's unscaled time.
    void set(const WallTime& t);
    // Moves the clock by seconds (negative: back); a machine clock becomes a set one.
    void advance(double seconds);
    bool isSet() const { return set_; }

    // The game came back to the front (or the clock was moved under it): parts that keep their
    // own copy of the time take it again when this count changes.
    void noteResume() { ++resumes_; }
    std::uint64_t resumes() const { return resumes_; }

private:
    double engineSeconds() const;

    Engine* engine_ = nullptr;
    bool set_ = false;
    WallTime base_;
    double baseEngineSeconds_ = 0.0;
    std::uint64_t resumes_ = 0;
};

// The machine's clock as the engine's DeviceClock service.
DeviceClock& installDeviceClock(Engine& engine);
// The engine's clock, installed on first use.
DeviceClock& deviceClock(Engine& engine);

}  // namespace cl
