// The player's bindings: kept in a readable file, clashes refused, a damaged file set aside for
// the defaults; the steering stick's dead zone and curve; the pad as the engine's input holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/controls/Bindings.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace cl {
namespace {

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Bindings, ARebindingIsWrittenReadablyAndReadBackAtTheNextStart) {
    test::TempDir dir;
    auto file = dir.path() / "bindings.json";
    {
        Bindings b(file);
        b.load();
        EXPECT_TRUE(b.isDefault());
        EXPECT_TRUE(b.bindKey(Action::Horn, Key::J).ok);
        EXPECT_TRUE(b.bindPad(Action::Camera, PadButton::Guide).ok == false);
        EXPECT_TRUE(b.bindPad(Action::Horn, PadButton::Back).ok == false) << "Back is the camera's";
        // Two actions may trade places, one after the other.
        EXPECT_TRUE(b.bindKey(Action::Camera, Key::H).ok);
    }
    std::string text = readAll(file);
    EXPECT_NE(text.find("\"Horn\": \"J\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Camera\": \"H\""), std::string::npos) << text;
    Bindings again(file);
    again.load();
    EXPECT_EQ(again.key(Action::Horn), Key::J);
    EXPECT_EQ(again.key(Action::Camera), Key::H);
    EXPECT_EQ(again.pad(Action::Horn), PadButton::X) << "what was not changed keeps its default";
    again.resetToDefaults();
    Bindings third(file);
    third.load();
    EXPECT_TRUE(third.isDefault()) << "the reset is kept too";
}

TEST(Bindings, KeysAndButtonsThatAnotherActionHasOrTheMenusKeepAreRefused) {
    struct Case {
        Action action;
        std::optional<Key> key;
        std::optional<PadButton> pad;
        const char* says;
    };
    const Case cases[] = {
        {Action::Horn, Key::C, {}, "C is taken by Camera view"},
        {Action::Horn, Key::Up, {}, "Up is taken by Throttle"},  // the fixed second keys count too
        {Action::Horn, Key::Escape, {}, "Escape is kept for the menus"},
        {Action::Pause, Key::Enter, {}, "Enter is kept for the menus"},
        {Action::Throttle, Key::Up, {}, "Up already works for Throttle"},
        {Action::Horn, {}, PadButton::Start, "Start is taken by Pause"},
        {Action::Horn, {}, PadButton::A, "A is kept for the menus"},
        {Action::Horn, {}, PadButton::DpadUp, "DpadUp is kept for the menus"},
        {Action::Throttle, {}, PadButton::Y, "Throttle stays on RT"},
    };
    for (const Case& c : cases) {
        Bindings b;
        Bindings::Outcome out = c.key ? b.bindKey(c.action, *c.key) : b.bindPad(c.action, *c.pad);
        EXPECT_FALSE(out.ok) << c.says;
        EXPECT_EQ(out.message, c.says);
        EXPECT_TRUE(b.isDefault()) << c.says << ": the old binding stays";
    }
    Bindings b;
    EXPECT_TRUE(b.bindKey(Action::Horn, Key::H).ok) << "its own key again is no clash";
}

TEST(Bindings, ADamagedFileFallsBackToTheDefaultsWithALogLine) {
    const char* files[] = {
        "{",
        "[]",
        R"({"keys": 5})",
        R"({"keys": {"Horn": "NoSuchKey"}})",
        R"({"keys": {"Honk": "J"}})",
        R"({"keys": {"Horn": 7}})",
        R"({"keys": {"Horn": "C"}})",        // the camera's too
        R"({"keys": {"Horn": "Escape"}})",
        R"({"pad": {"Horn": "A"}})",
        R"({"pad": {"Throttle": "Y"}})",
        R"({"pad": {"Horn": "Start"}})",
    };
    log::setEcho(false);
    for (const char* text : files) {
        test::TempDir dir;
        auto file = dir.path() / "bindings.json";
        std::ofstream(file) << text;
        Bindings b(file);
        EXPECT_TRUE(b.bindKey(Action::Horn, Key::K).ok);  // the file is read afresh below
        std::ofstream(file) << text;
        log::clearRecent();
        b.load();
        EXPECT_TRUE(b.isDefault()) << text;
        EXPECT_TRUE(log::contains("using the default keys and buttons")) << text;
    }
    // A folder where the file should be is damage too; no file at all is simply a first start.
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "bindings.json");
    Bindings folder(dir.path() / "bindings.json");
    log::clearRecent();
    folder.load();
    EXPECT_TRUE(folder.isDefault());
    EXPECT_TRUE(log::contains("using the default keys and buttons"));
    Bindings none(dir.path() / "absent.json");
    log::clearRecent();
    none.load();
    EXPECT_TRUE(none.isDefault());
    EXPECT_FALSE(log::contains("bindings:"));
    log::setEcho(true);
}

TEST(Bindings, TheSteeringStickHasADeadZoneAndAGentleCentre) {
    struct Case {
        float raw, low, high;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, {-0.15f, 0.0f, 0.0f},  // the dead zone
        {0.5f, 0.1f, 0.4f}, {-0.5f, -0.4f, -0.1f},                      // less than it is pushed
        {1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}, {1.7f, 1.0f, 1.0f},  // full lock at the edge
        {NAN, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float v = stickResponse(c.raw);
        EXPECT_GE(v, c.low) << c.raw;
        EXPECT_LE(v, c.high) << c.raw;
    }
    for (float x = 0.0f; x < 1.0f; x += 0.05f) EXPECT_LE(stickResponse(x), stickResponse(x + 0.05f)) << x;
}

TEST(PadInput, ButtonsGoDownAndUpByFrameAndAPadThatGoesLetsEverythingGo) {
    Input in;
    in.setPadConnected(true);
    in.setPadButton(PadButton::X, true);
    in.setPadButton(PadButton::X, false);  // a tap inside one frame still counts
    in.setPadAxis(PadAxis::TriggerRight, 0.8f);
    in.setPadAxis(PadAxis::LeftX, NAN);
    in.beginFrame();
    EXPECT_TRUE(in.padButtonDown(PadButton::X));
    EXPECT_TRUE(in.padButtonUp(PadButton::X));
    EXPECT_FLOAT_EQ(in.padAxis(PadAxis::TriggerRight), 0.8f);
    EXPECT_EQ(in.padAxis(PadAxis::LeftX), 0.0f);
    in.setPadButton(PadButton::Start, true);
    in.beginFrame();
    EXPECT_TRUE(in.padButton(PadButton::Start));
    EXPECT_FALSE(in.padButtonDown(PadButton::X));
    // What a recording keeps, played into another input, gives the same frame.
    Input copy;
    copy.setPad(in.pad());
    copy.beginFrame();
    EXPECT_EQ(copy.pad(), in.pad());
    EXPECT_TRUE(copy.padButtonDown(PadButton::Start));
    // The window in the background: nothing stays held, and the pad is still there.
    Input away;
    away.setPad(in.pad());
    away.releaseAll();
    away.beginFrame();
    EXPECT_TRUE(away.padConnected());
    EXPECT_FALSE(away.padButton(PadButton::Start));
    EXPECT_EQ(away.padAxis(PadAxis::TriggerRight), 0.0f);

    in.setPadConnected(false);
    in.beginFrame();
    EXPECT_TRUE(in.padLost());
    EXPECT_TRUE(in.padButtonUp(PadButton::Start));
    EXPECT_FALSE(in.padButton(PadButton::Start));
    EXPECT_EQ(in.padAxis(PadAxis::TriggerRight), 0.0f);
    in.beginFrame();
    EXPECT_FALSE(in.padLost()) << "for one frame";
}

}  // namespace
}  // namespace cl
