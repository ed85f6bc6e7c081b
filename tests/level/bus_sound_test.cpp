// What the bus sounds like in the game's own levels: the engine's note follows its revs and its
// loudness the throttle, the indicator relay ticks while it blinks, the air brakes let go after a
// stop, a pause holds the level's sounds, and each kind of level has its own quiet ambience.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/audio/Audio.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"
#include "support/ContentLevel.h"

namespace cl {
namespace {

using test::ContentLevel;

struct Bus {
    ContentLevel& g;
    AudioSystem& audio = g.engine.service<AudioSystem>();
    VehicleController* v = g.bus().getComponent<VehicleController>();
    std::optional<VoiceState> engineVoice() {
        auto voices = audio.sounding("engine-idle");
        return voices.empty() ? std::nullopt : std::optional<VoiceState>(voices.front());
    }
    // Starts the engine and lets it settle: the time from which a test counts what it hears.
    double startEngine() {
        v->startEngine();
        g.driver.runFor(0.5);
        return audio.now();
    }
    int played(std::string_view clip, double since) const {
        return static_cast<int>(std::count_if(audio.played().begin(), audio.played().end(),
                                              [&](const PlayRecord& r) { return r.clip == clip && r.time >= since; }));
    }
};

TEST(BusSound, TheEnginesNoteRisesWithTheRevsAndItsLoudnessWithTheThrottle) {
    ContentLevel g(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(g.started);
    Bus b{g};
    ASSERT_NE(b.v, nullptr);
    EXPECT_FALSE(b.engineVoice()) << "the level starts with the engine off";

    ASSERT_TRUE(g.engine.service<UiSystem>().press("/Canvas/StartEngineBtn")) << "the player starts the engine";
    g.driver.runFor(1.0);
    EXPECT_TRUE(b.v->isEngineRunning());
    auto idle = b.engineVoice();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(idle->loop);
    EXPECT_EQ(idle->group, AudioGroup::Effects);
    EXPECT_NEAR(idle->pitch, 1.0f, 0.02f);
    EXPECT_NEAR(idle->volume, 0.45f, 0.02f);

    // Full throttle: the revs climb through the gears, and the note with them.
    b.v->drive(VehicleInput{.throttle = 1.0f});
    float highest = 0.0f, rpmAtHighest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        g.driver.runFor(0.1);
        auto now = b.engineVoice();
        ASSERT_TRUE(now);
        EXPECT_GE(now->pitch, 1.0f);
        if (now->pitch > highest) highest = now->pitch, rpmAtHighest = b.v->engineRpm();
    }
    EXPECT_GT(highest, 1.25f);
    EXPECT_GT(rpmAtHighest, b.v->idleRpm + 400.0f);
    EXPECT_GT(b.engineVoice()->volume, 0.75f) << "under full throttle";

    // Off the throttle and on the brakes: down to idle again, and quieter.
    b.v->drive(VehicleInput{.brake = 1.0f});
    g.driver.runUntil([&] { return std::abs(b.v->speedKmh()) < 0.3f; }, 15.0);
    g.driver.runFor(1.0);
    b.v->drive(VehicleInput{});
    g.driver.runFor(1.0);
    EXPECT_NEAR(b.engineVoice()->pitch, 1.0f, 0.05f);
    EXPECT_NEAR(b.engineVoice()->volume, 0.45f, 0.05f);

    b.v->stopEngine();
    g.driver.step(2);
    EXPECT_FALSE(b.engineVoice()) << "a stopped engine is silent";
}

TEST(BusSound, TheIndicatorTicksWhileItBlinksAndTheBrakesLetGoAtAStop) {
    ContentLevel g(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(g.started);
    Bus b{g};
    const double t0 = b.startEngine();
    EXPECT_EQ(b.played("indicator-tick", 0.0) + b.played("brake-release", 0.0), 0) << "nothing before it happens";

    // Blinking half a second on, half off: a tick as the lamps light, a tock as they go out.
    b.v->setIndicator(IndicatorState::Left);
    g.driver.runFor(2.2);
    EXPECT_EQ(b.played("indicator-tick", t0), 3);
    EXPECT_EQ(b.played("indicator-tock", t0), 2);
    b.v->setIndicator(IndicatorState::Off);
    g.driver.runFor(2.0);
    EXPECT_EQ(b.played("indicator-tick", t0), 3) << "no ticks once it is off";
    EXPECT_EQ(b.played("indicator-tock", t0), 3) << "the relay lets go once as it is switched off";
    const PlayRecord& tick = *std::find_if(b.audio.played().begin(), b.audio.played().end(),
                                           [](const PlayRecord& r) { return r.clip == "indicator-tick"; });
    EXPECT_EQ(tick.source, g.bus().path()) << "played on the bus, whose volume the engine leaves alone";
    EXPECT_TRUE(tick.oneShot);

    // Standing still is no stop: the brakes let go only after the bus was under way.
    EXPECT_EQ(b.played("brake-release", t0), 0);
    b.v->drive(VehicleInput{.throttle = 1.0f});
    g.driver.runUntil([&] { return b.v->speedKmh() > 15.0f; }, 10.0);
    EXPECT_EQ(b.played("brake-release", t0), 0) << "not while driving";
    b.v->drive(VehicleInput{.brake = 1.0f});
    ASSERT_TRUE(g.driver.runUntil([&] { return b.played("brake-release", t0) > 0; }, 10.0));
    EXPECT_LT(std::abs(b.v->speedKmh()), 1.0f) << "as the bus comes to rest";
    b.v->drive(VehicleInput{});  // standing, off the pedals (the brake held on would select reverse)
    g.driver.runFor(3.0);
    EXPECT_EQ(b.played("brake-release", t0), 1);

    // Pausing holds the bus where it is: that is no stop on the brakes.
    b.v->drive(VehicleInput{.throttle = 1.0f});
    g.driver.runUntil([&] { return b.v->speedKmh() > 15.0f; }, 10.0);
    ASSERT_EQ(b.played("brake-release", t0), 1);
    g.gp().PauseClick();
    g.driver.runFor(3.0);
    EXPECT_EQ(b.played("brake-release", t0), 1);
}

// The hiss is the air brakes letting go after they held the bus at a stop. A bus that rolls to
// rest off the pedals has not braked, going forwards or in reverse; stopping a reversing bus
// with the throttle (its brake in reverse) is a stop on the brakes like any other.
TEST(BusSound, TheAirBrakesHissWhenLetGoAfterHoldingTheBusAtAStopAndOnlyThen) {
    struct Case {
        const char* name;
        bool reverse;       // under way backwards (the brake held from a standstill) instead of forwards
        VehicleInput stop;  // what brings it to rest
        int hisses;
    } cases[] = {{"forwards, braked to a stop", false, {.brake = 1.0f}, 1},
                 {"forwards, rolled to a stop", false, {}, 0},
                 {"reversing, rolled to a stop", true, {}, 0},
                 {"reversing, braked to a stop", true, {.throttle = 1.0f}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentLevel g(ModeSelected::OffroadWorld, 0);
        ASSERT_TRUE(g.started);
        Bus b{g};
        const double t0 = b.startEngine();
        b.v->drive(c.reverse ? VehicleInput{.brake = 1.0f} : VehicleInput{.throttle = 1.0f});
        ASSERT_TRUE(g.driver.runUntil([&] { return std::abs(b.v->speedKmh()) > 8.0f; }, 10.0));
        EXPECT_EQ(b.v->speedKmh() < 0.0f, c.reverse);
        b.v->drive(c.stop);
        ASSERT_TRUE(g.driver.runUntil([&] { return b.played("brake-release", t0) > 0 || std::abs(b.v->speedKmh()) < 0.3f; },
                                      60.0));
        // At rest, off the pedals: the brakes are let go now if they were still on.
        b.v->drive(VehicleInput{});
        g.driver.runFor(2.0);
        EXPECT_EQ(b.played("brake-release", t0), c.hisses);
        EXPECT_LT(std::abs(b.v->speedKmh()), 3.0f);
    }
}

// A pause holds the level's sounds, the engine ticking over and the ambience, and the pause
// panel's own click is heard; resume brings them back where they were, not started again.
TEST(BusSound, ThePauseSilencesTheLevelsSoundsAndResumeBringsThemBack) {
    ContentLevel g(ModeSelected::OffroadWorld, 0);
    ASSERT_TRUE(g.started);
    Bus b{g};
    b.v->startEngine();
    g.driver.runFor(1.0);
    ASSERT_TRUE(b.engineVoice());
    ASSERT_EQ(b.audio.sounding("ambience-country").size(), 1u);
    const int engineStarts = b.audio.playCount("engine-idle"), ambienceStarts = b.audio.playCount("ambience-country");

    const double paused = b.audio.now();
    g.gp().PauseClick();
    g.driver.runFor(3.0);
    EXPECT_FALSE(b.engineVoice()) << "the engine's idle goes quiet with the pause";
    EXPECT_TRUE(b.audio.sounding("ambience-country").empty());
    EXPECT_EQ(b.played("click", paused), 1) << "the pause's click is heard";
    EXPECT_TRUE(b.v->isEngineRunning()) << "the engine itself still runs";

    g.gp().Resume();
    g.driver.runFor(0.5);
    EXPECT_TRUE(b.engineVoice());
    EXPECT_EQ(b.audio.sounding("ambience-country").size(), 1u);
    EXPECT_EQ(b.audio.playCount("engine-idle"), engineStarts) << "carried on, not started again";
    EXPECT_EQ(b.audio.playCount("ambience-country"), ambienceStarts);
    EXPECT_EQ(b.played("click", paused), 2);
}

// Each level kind has its ambience from the start, looping quietly under the effects.
TEST(BusSound, EachKindOfLevelHasItsOwnAmbience) {
    const struct {
        ModeSelected mode;
        const char* clip;
    } cases[] = {{ModeSelected::OffroadWorld, "ambience-country"},
                 {ModeSelected::Parking, "ambience-country"},
                 {ModeSelected::CityMode, "ambience-town"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        ContentLevel g(c.mode, 0);
        ASSERT_TRUE(g.started);
        g.driver.runFor(20.0);  // longer than the loop
        auto& audio = g.engine.service<AudioSystem>();
        auto voices = audio.sounding(c.clip);
        ASSERT_EQ(voices.size(), 1u);
        EXPECT_TRUE(voices[0].loop);
        EXPECT_EQ(voices[0].group, AudioGroup::Effects);
        EXPECT_TRUE(audio.sounding(c.clip == std::string("ambience-town") ? "ambience-country" : "ambience-town").empty());
    }
}

}  // namespace
}  // namespace cl
