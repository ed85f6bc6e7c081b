// The device's wall clock: the round-trip date text, ISO 8601 and duration reading, and a set
// clock that runs on with the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/device/DeviceClock.h"

namespace cl {
namespace {

// Each case goes both ways: an instant in UTC seconds plus an offset in minutes becomes text, and
// that text must parse back to the same pair. 1766563566.5 is 08:06:06.5 UTC, so an offset of 60
// writes 09:06:06.5 and +01:00.
TEST(DeviceClock, WritesTheRoundTripFormInLocalTimeWithItsOffsetAndReadsItBackToTheSameInstant) {
    struct Case {
        double unix;
        int offset;
        const char* text;
    } cases[] = {
        {0.0, 0, "1970-01-01T00:00:00.0000000+00:00"},
        {1766563566.5, 60, "2025-12-24T09:06:06.5000000+01:00"},
        {1709280000.25, -330, "2024-03-01T02:30:00.2500000-05:30"},  // across a leap day
        {951782400.0, 0, "2000-02-29T00:00:00.0000000+00:00"},
        {59.99999996, 0, "1970-01-01T00:01:00.0000000+00:00"},  // rounds into the next minute, never to :60
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatRoundTrip({c.unix, c.offset}), c.text);
        auto back = parseIso8601(c.text);
        ASSERT_TRUE(back);
        // The text holds seven decimals, so the instant may come back slightly rounded:
        // 59.99999996 returns as 60, which is 4e-8 away and within the tolerance.
        EXPECT_NEAR(back->unixSeconds, c.unix, 1e-6);
        EXPECT_EQ(back->offsetMinutes, c.offset);
    }
}

TEST(DeviceClock, ReadsTheUsualIso8601FormsAndRefusesAnythingElse) {
    const double nine = 1772355600.0;  // 2026-03-01T09:00:00Z
    struct Case {
        const char* text;
        bool ok;
        double unix;
        int offset;
    } cases[] = {
        {"2026-03-01T09:00:00Z", true, nine, 0},
        {"2026-03-01T10:00:00+01:00", true, nine, 60},
        {"2026-03-01T10:00+0100", true, nine, 60},
        {"2026-03-01 09:00:00", true, nine - 120 * 60, 120},  // no zone: the local one (+02:00 here)
        {"2026-03-01T09:00:00.5Z", true, nine + 0.5, 0},
        {"2026-02-29T00:00:00Z", false, 0, 0},  // not a leap year
        {"2026-13-01T00:00:00Z", false, 0, 0},
        {"2026-03-01T24:00:00Z", false, 0, 0},
        {"2026-03-01", false, 0, 0},
        {"2026-03-01T09:00:00Zjunk", false, 0, 0},
        {"2026-03-01T09:00:00+15:00", false, 0, 0},
        {"2026-03-01T09:00:00.", false, 0, 0},
        {"1772355600", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The 120 is the offset in minutes for text that names no zone, so 09:00 there means 07:00
        // UTC. Text with a zone keeps its own, and Z gives 0.
        auto t = parseIso8601(c.text, 120);
        ASSERT_EQ(t.has_value(), c.ok);
        // Refused text yields an empty optional, which must not be dereferenced below.
        if (!c.ok) continue;
        EXPECT_NEAR(t->unixSeconds, c.unix, 1e-6);
        EXPECT_EQ(t->offsetMinutes, c.offset);
    }
}

// Parts with units add up, so 1h30m is 3600 + 1800 = 5400 seconds. A number alone counts as
// seconds, but one left without a unit after another part, as in 1h30, refuses the whole text.
TEST(DeviceClock, ReadsDurationsAsScriptsWriteThem) {
    struct Case {
        const char* text;
        bool ok;
        double seconds;
    } cases[] = {
        {"24h", true, 86400}, {"90m", true, 5400}, {"30s", true, 30}, {"2d", true, 172800},
        {"1h30m", true, 5400}, {"1.5h", true, 5400}, {"-2h", true, -7200}, {"45", true, 45},
        {"0.5s", true, 0.5}, {"1h30", false, 0}, {"h", false, 0}, {"-", false, 0}, {"", false, 0},
        {"3w", false, 0}, {"1..5h", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = parseDuration(c.text);
        ASSERT_EQ(d.has_value(), c.ok);
        if (c.ok) EXPECT_DOUBLE_EQ(*d, c.seconds);
    }
}

TEST(DeviceClock, ASetClockRunsOnWithTheEnginesUnscaledTimeAndAdvancesOnRequest) {
    Engine e;
    DeviceClock& clock = installDeviceClock(e);
    EXPECT_FALSE(clock.isSet());
    // Checked before set() replaces the time. The bound falls in November 2023, so a clock
    // counting from zero would fail.
    EXPECT_GT(clock.unixNow(), 1.7e9);  // the machine's clock
    clock.set({1000.0, 60});
    e.time().timeScale = 0.0f;  // a paused game: the wall clock still runs
    // Sixty frames of 1/60 s add one second, taking 1000 to 1001; the tolerance below absorbs the
    // float rounding of the steps.
    for (int i = 0; i < 60; ++i) e.frame(1.0f / 60.0f);
    EXPECT_NEAR(clock.unixNow(), 1001.0, 1e-3);
    EXPECT_EQ(clock.now().offsetMinutes, 60);
    // Read before the jump so that the count can be compared across it.
    auto resumes = clock.resumes();
    // A negative amount moves the clock back, here to -2599, before the epoch. No frame runs
    // before the check, so the change must show at once.
    clock.advance(-3600.0);
    EXPECT_NEAR(clock.unixNow(), 1001.0 - 3600.0, 1e-3);
    EXPECT_EQ(clock.resumes(), resumes);  // moving the clock is not by itself a resume
}

}  // namespace
}  // namespace cl
