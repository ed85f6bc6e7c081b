// The radio, typed captions, moving scenery and the ground swap, on the real engine headless.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "level/AmbientMotion.h"
#include "level/AutoWriteText.h"
#include "level/RadioSystem.h"
#include "level/TerrianTextureChange.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/graphics/Terrain.h"
#include "platform/ui/Widgets.h"

namespace cl {
namespace {

// --- radio ---------------------------------------------------------------------------------------

struct Radio {
    // The engine must stay the first member: the driver and the audio system are built from it in
    // declaration order, and the driver is destroyed before it.
    Engine e;
    HeadlessDriver d{e};
    AudioSystem& audio = installAudio(e);
    RadioSystem* radio = nullptr;
    AudioSource* source = nullptr;
    Image* icon = nullptr;

    // Builds a radio with songCount songs named song-0, song-1 and so on. Songs last 30 s, far
    // longer than the runs in these tests, so a new start comes from a press and not from a song
    // running out.
    explicit Radio(int songCount, double noiseSeconds = 1.0) {
        log::setEcho(false);
        audio.library().define("noise", noiseSeconds);
        SceneObject o = e.createObject("Radio");
        source = o.addComponent<AudioSource>();
        icon = e.createObject("Icon", o).addComponent<Image>();
        radio = o.addComponent<RadioSystem>();
        radio->audioSource = source;
        radio->RadioIcon_ = icon;
        radio->channelChange_Cnl_img_ = {Sprite{"ch-a"}, Sprite{"ch-b"}};
        radio->channelChangeSounds = AudioClip{"noise"};
        for (int i = 0; i < songCount; ++i) {
            std::string name = "song-" + std::to_string(i);
            audio.library().define(name, 30.0);
            radio->songs.push_back(AudioClip{name});
        }
        // The fields are filled in before this first step, so the component starts with its
        // source, icon and lists in place.
        d.step();
    }
    std::vector<std::string> songsStarted() const {
        std::vector<std::string> out;
        // Keeps the order of playing and drops the noise. rfind with position 0 can match only at
        // the start of the name, which makes it a prefix test.
        for (const PlayRecord& r : audio.played())
            if (r.clip.rfind("song-", 0) == 0) out.push_back(r.clip);
        return out;
    }
};

// The noise lasts 1.0 s, so the checks sit at 0.9 s and 1.1 s. The first press yields song-1 and
// not song-0, because the playlist advances before it plays.
TEST(RadioSystem, NextPlaysTheNoiseShowsAnIconThenStartsTheNextSongLoopingAfterTheNoise) {
    Radio r(3);
    EXPECT_TRUE(r.audio.played().empty()) << "nothing plays when the scene starts";
    r.radio->OnNextButtonClick();
    EXPECT_EQ(r.audio.playCount("noise"), 1);
    EXPECT_TRUE(r.icon->sprite.name == "ch-a" || r.icon->sprite.name == "ch-b") << r.icon->sprite.name;
    r.d.runFor(0.9);
    EXPECT_TRUE(r.songsStarted().empty()) << "the song waits for the noise to run out";
    r.d.runFor(0.2);
    ASSERT_EQ(r.songsStarted(), std::vector<std::string>{"song-1"});
    EXPECT_TRUE(r.source->isPlaying());
    EXPECT_TRUE(r.source->loop);
    EXPECT_TRUE(r.audio.played().back().loop);
}

TEST(RadioSystem, PlaylistOrderAndPressesInsideOneNoiseEachAdvanceIt) {
    struct Case {
        const char* name;
        int songs;
        std::vector<float> pressGaps;  // seconds before each press
        std::vector<std::string> expected;
    };
    // With three songs the presses give 1, 2, then wrap to 0 and give 1 again; with one song the
    // wrap lands on song-0 at once. In the last case the second press comes 0.4 s into a 1.0 s
    // noise, and it neither cancels the first song's start nor merges with it.
    const Case cases[] = {
        {"three songs in turn", 3, {0, 1.5f, 1.5f, 1.5f}, {"song-1", "song-2", "song-0", "song-1"}},
        {"one song starts itself again", 1, {0, 1.5f}, {"song-0", "song-0"}},
        {"two presses within one noise", 3, {0, 0.4f}, {"song-1", "song-2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Radio r(k.songs);
        for (float gap : k.pressGaps) {
            r.d.runFor(gap);
            r.radio->OnNextButtonClick();
        }
        // Longer than the noise, so the song of the last press has started before the list is
        // compared.
        r.d.runFor(1.5);
        EXPECT_EQ(r.songsStarted(), k.expected);
        EXPECT_EQ(r.audio.playCount("noise"), static_cast<int>(k.pressGaps.size())) << "every press is heard";
    }
}

TEST(RadioSystem, EmptyListsAreReportedAndNothingBreaks) {
    Radio r(0);
    r.radio->channelChange_Cnl_img_.clear();
    // Drops earlier lines so that the two messages looked for below must come from this press.
    log::clearRecent();
    r.radio->OnNextButtonClick();
    r.d.runFor(1.5);
    EXPECT_EQ(r.audio.playCount("noise"), 1);
    EXPECT_TRUE(log::contains("channelChange_Cnl_img_ is empty"));
    EXPECT_TRUE(log::contains("songs is empty"));
    EXPECT_TRUE(r.songsStarted().empty());
}

// --- typed captions ------------------------------------------------------------------------------

struct Caption {
    Engine e;
    HeadlessDriver d{e};
    Label* label = nullptr;
    AutoWriteText* writer = nullptr;

    // Does not step, so a test still sees the writer unstarted, and the message and speed are set
    // before its first frame.
    explicit Caption(std::string message, float speed = 0.1f) {
        SceneObject o = e.createObject("Caption");
        label = o.addComponent<Label>();
        // Leftover text that has to disappear: without it a writer that forgot to clear the label
        // would pass.
        label->text = "old";
        writer = o.addComponent<AutoWriteText>();
        writer->uiText = label;
        writer->Message_ = std::move(message);
        writer->typeSpeed = speed;
    }
};

// At 0.1 s a character the count is one plus the full tenths elapsed: after 0.1 s two characters,
// after 0.45 s five ("Hi, d"), and the other five fit in the last second.
TEST(AutoWriteText, TypesItsMessageOneCharacterPerStepFromAnEmptyLabel) {
    Caption c("Hi, driver");
    c.d.step();  // started: the first character is in at once
    EXPECT_EQ(c.label->text, "H");
    c.d.runFor(0.1);
    EXPECT_EQ(c.label->text, "Hi");
    c.d.runFor(0.35);
    EXPECT_EQ(c.label->text, "Hi, d");
    c.d.runFor(1.0);
    EXPECT_EQ(c.label->text, "Hi, driver");
    EXPECT_FALSE(c.writer->typing());
}

TEST(AutoWriteText, AnEmptyMessageEndsAtOnceAndANewCaptionStartsAfresh) {
    Caption c("");
    c.d.step();
    EXPECT_EQ(c.label->text, "");
    EXPECT_FALSE(c.writer->typing());

    c.writer->StartTyping("First caption");
    c.d.runFor(0.3);
    // One character at once and three more in 0.3 s.
    ASSERT_EQ(c.label->text, "Firs");
    c.writer->StartTyping("Next");
    EXPECT_EQ(c.label->text, "N") << "the label is cleared and the new caption types from its start";
    // Nine characters of "First caption" were still to come, 0.9 s of typing; running 2 s would
    // show them if the first run had not been stopped.
    c.d.runFor(2.0);
    EXPECT_EQ(c.label->text, "Next") << "nothing of the first caption comes back";
}

TEST(AutoWriteText, HaltsWhileTimeStandsStillAndNeverSplitsALetter) {
    // The literal is split before the last letter because e is a hex digit and would otherwise be
    // read as part of the \x9F escape.
    Caption c("Gr\xC3\xBC\xC3\x9F" "e");  // "Grüße": two letters of two bytes each
    c.d.step();
    c.d.runFor(0.2);
    EXPECT_EQ(c.label->text, "Gr\xC3\xBC");
    c.e.time().timeScale = 0.0f;
    // Twenty characters' worth of unscaled time passes here, so a writer that ignored timeScale
    // would finish the word.
    c.d.runFor(2.0);
    EXPECT_EQ(c.label->text, "Gr\xC3\xBC");
    c.e.time().timeScale = 1.0f;
    // Typing picks up where it stopped, and one step adds both bytes of the next letter together.
    c.d.runFor(0.1);
    EXPECT_EQ(c.label->text, "Gr\xC3\xBC\xC3\x9F");
}

// --- moving scenery ------------------------------------------------------------------------------

TEST(ObjectRotation, SpinsAboutItsOwnAxesInTurnAndStandsStillWhenNotRunning) {
    Engine e;
    // A frame of 0.25 s at 360 degrees a second gives the quarter turn. Two quarter turns about
    // different axes do not commute, so the result shows which axis went first.
    HeadlessDriver d(e, 0.25f);
    SceneObject o = e.createObject("Rotor");
    auto* r = o.addComponent<ObjectRotation>();
    r->speed = 360.0f;  // 90 degrees a frame
    r->x = true;
    r->z = true;
    d.step();
    EXPECT_EQ(ObjectRotation::Instance(e).get(), r);
    // X first, then Z about the object's own (already turned) Z axis.
    glm::quat want = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)) *
                     glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), want)), 1.0f, 1e-5f);
    r->Run = false;
    glm::quat held = o.localRotation();
    // Three frames would add three quarter turns about both axes if Run were ignored.
    d.step(3);
    EXPECT_NEAR(std::abs(glm::dot(o.localRotation(), held)), 1.0f, 1e-6f);
}

TEST(Movement, DriftsAtItsVelocityInWorldSpace) {
    Engine e;
    HeadlessDriver d(e);
    SceneObject parent = e.createObject("Sky");
    // The turned parent tells world space from local space: applied locally, (2, 0, -1) would move
    // the cloud by (-1, 0, -2) in the world.
    parent.setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    SceneObject cloud = e.createObject("Cloud", parent);
    cloud.addComponent<Movement>()->movementVector = {2, 0, -1};
    d.step();
    // Taken after the first step, so the distance covers just the second that follows.
    glm::vec3 from = cloud.position();
    d.runFor(1.0);
    glm::vec3 moved = cloud.position() - from;
    EXPECT_NEAR(moved.x, 2.0f, 0.05f);
    EXPECT_NEAR(moved.z, -1.0f, 0.05f);
}

TEST(Move, MoveAnimalStartsEveryAnimalOfTheHerd) {
    Engine e;
    HeadlessDriver d(e);
    log::setEcho(false);
    SceneObject herd = e.createObject("Herd");
    auto* m = herd.addComponent<Move>();
    std::vector<AnimationController*> cows;
    for (int i = 0; i < 3; ++i) {
        auto* a = e.createObject("Cow", herd).addComponent<AnimationController>();
        // Switched off first, so that finding it enabled later proves MoveAnimal did it.
        a->setEnabled(false);
        cows.push_back(a);
        m->Animals.push_back(a);
    }
    m->Animals.push_back(nullptr);  // a gap in the list is reported, not followed
    d.step();
    EXPECT_EQ(Move::instance(e).get(), m);
    m->MoveAnimal();
    for (auto* a : cows) EXPECT_TRUE(a->enabled());
    EXPECT_TRUE(log::contains("Animals[3] is not set"));
}

// --- ground swap ---------------------------------------------------------------------------------

struct Ground {
    Engine e;
    HeadlessDriver d{e};
    Terrain* t = nullptr;
    TerrianTextureChange* swap = nullptr;

    // Two cells of three layers: (0.7, 0.3, 0) and (0.2, 0.8, 0.5).
    Ground() {
        log::setEcho(false);
        SceneObject o = e.createObject("Terrain");
        t = o.addComponent<Terrain>();
        // One cell, so the alphamap holds three weights in layer order and weight(0, 0, k) reads
        // the k-th.
        t->alphamapResolution = 1;
        t->layers = {{"dry", {}}, {"green", {}}, {"dirt", {}}};
        t->alphamap = {0.7f, 0.3f, 0.0f};
        swap = o.addComponent<TerrianTextureChange>();
        swap->terrain = t;
        d.step();
    }
    std::vector<float> cell() { return {t->weight(0, 0, 0), t->weight(0, 0, 1), t->weight(0, 0, 2)}; }
};

// The rule under test is target = max(source, target), then source = 0. Weights are not scaled
// back to a sum of one: 0.7, 0.3, 0.4 becomes 0, 0.7, 0.4. A second swap compares 0 with 0.7 and
// leaves the cell as it is.
TEST(TerrianTextureChange, SwapsKeepTheLargerWeightClearTheSourceAndTouchNoOtherLayer) {
    struct Case {
        const char* name;
        std::vector<float> cell;
        int from, to, times;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"layer 0 into 1", {0.7f, 0.3f, 0.4f}, 0, 1, 1, {0.0f, 0.7f, 0.4f}},
        {"twice: the second changes nothing", {0.7f, 0.3f, 0.4f}, 0, 1, 2, {0.0f, 0.7f, 0.4f}},
        {"the larger target weight stays", {0.2f, 0.8f, 0.5f}, 0, 1, 1, {0.0f, 0.8f, 0.5f}},
        {"back from 1 into 0", {0.2f, 0.8f, 0.5f}, 1, 0, 1, {0.8f, 0.0f, 0.5f}},
        {"a layer it lacks changes nothing", {0.2f, 0.8f, 0.5f}, 0, 3, 1, {0.2f, 0.8f, 0.5f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Ground g;
        g.t->alphamap = k.cell;
        for (int i = 0; i < k.times; ++i) TerrianTextureChange::UpdateTerrainTexture(g.t, k.from, k.to);
        // Exact comparison of floats works here because a swap moves or zeroes weights and does no
        // arithmetic on them.
        EXPECT_EQ(g.cell(), k.expected);
    }
}

// P swaps layer 0 into 1 on the frame it goes down, O swaps 1 into 0 on the frame it comes up.
TEST(TerrianTextureChange, PActsAsItGoesDownOnlyAndOAsItComesUp) {
    Ground g;
    Input& in = g.e.input();
    in.setKey(Key::P, true);
    g.d.step();
    EXPECT_EQ(g.cell(), (std::vector<float>{0.0f, 0.7f, 0.0f}));
    // Fresh weights make a repeat visible: another swap while P is held would give 0, 0.5, 0.
    g.t->alphamap = {0.5f, 0.1f, 0.0f};  // held P: no second swap
    g.d.step(3);
    EXPECT_EQ(g.cell(), (std::vector<float>{0.5f, 0.1f, 0.0f}));
    in.setKey(Key::P, false);
    in.setKey(Key::O, true);
    // Two frames cover both the one on which O goes down and one on which it is merely held.
    g.d.step(2);
    EXPECT_EQ(g.cell(), (std::vector<float>{0.5f, 0.1f, 0.0f})) << "O does nothing while it goes down and is held";
    in.setKey(Key::O, false);
    g.d.step();
    // Layer 0 keeps 0.5 as the larger of 0.5 and 0.1, so the sign of the swap is layer 1 falling
    // to zero.
    EXPECT_EQ(g.cell(), (std::vector<float>{0.5f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace cl
