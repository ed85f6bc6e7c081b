// Audio sources, the record of what played, the clip library and the back-end seam.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/ClipFiles.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// A PCM WAV of `seconds` of silence.
std::string wav(int rate, int channels, int bits, double seconds, bool extraChunk = false) {
    // Bytes go out lowest first, the order RIFF files use: 16 becomes 10 00 00 00 in hex. Each
    // cast to char keeps just the low eight bits of the shifted value.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::uint32_t byteRate = rate * channels * bits / 8;
    // The size comes from the byte rate: 22050 Hz, one channel and 16 bits make 44100 bytes a
    // second, so half a second is 22050 bytes. A fraction of a byte is dropped.
    std::uint32_t dataBytes = static_cast<std::uint32_t>(byteRate * seconds);
    std::string fmt = "fmt " + u32(16) + u16(1) + u16(channels) + u32(rate) + u32(byteRate) +
                      u16(channels * bits / 8) + u16(bits);
    // The chunk says 3 bytes but takes up 4, because RIFF pads a chunk of odd size and leaves the
    // pad out of its size. A reader that steps by the size alone would miss the data chunk by one
    // byte. The pad is built by count, since appending the literal "\0" would add nothing.
    std::string extra = extraChunk ? "LIST" + u32(3) + "abc" + std::string(1, '\0') : "";
    std::string data = "data" + u32(dataBytes) + std::string(dataBytes, '\0');
    std::string body = "WAVE" + fmt + extra + data;
    // The RIFF size counts what follows the size field itself, so it takes in the "WAVE" tag as
    // well as the chunks.
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// Stands in for the sound device: notes what it was asked to do.
class RecordingBackend : public AudioBackend {
public:
    // Calls are kept as text in the order they came, so a test can compare the whole conversation
    // at once and an extra or repeated call fails it too.
    std::vector<std::string> calls;
    // Starts at a value no test sets, so a reading of 1 proves that the system sent its master
    // volume. It is kept apart from calls, and master changes do not show up in that list.
    float master = -1.0f;
    void play(const PlayRequest& r) override {
        // Looping and pitch are written out just when they differ from a plain play, so "play
        // music" also says that the clip went out unlooped and at its own rate. std::to_string
        // gives six decimals, hence "at 1.500000".
        calls.push_back("play " + r.clip->name + (r.loop ? " loop" : "") + (r.pitch != 1.0f ? " at " + std::to_string(r.pitch) : ""));
    }
    void stop(VoiceId v) override { calls.push_back("stop " + std::to_string(v)); }
    void pause(VoiceId v) override { calls.push_back("pause " + std::to_string(v)); }
    void resume(VoiceId v) override { calls.push_back("resume " + std::to_string(v)); }
    void setVolume(VoiceId v, float vol) override { calls.push_back("volume " + std::to_string(v) + " " + std::to_string(vol)); }
    void setPitch(VoiceId v, float p) override { calls.push_back("pitch " + std::to_string(v) + " " + std::to_string(p)); }
    void setMasterVolume(float v) override { master = v; }
};

// An engine with audio installed, three clips known by length alone, and one source on a root
// object, which the record names "/Bus". The members are built in the order written, and the
// driver and the audio system both need the engine, so it must stay first.
struct Rig {
    Engine engine;
    HeadlessDriver driver{engine};
    AudioSystem& audio = installAudio(engine);
    AudioSource* source = nullptr;
    Rig() {
        // The lengths given here are what the tests count against: the music ends after 2 s, and a
        // click is over within 0.1 s.
        audio.library().define("music", 2.0);
        audio.library().define("door", 0.4);
        audio.library().define("click", 0.1);
        source = engine.createObject("Bus").addComponent<AudioSource>();
        source->clip = AudioClip{"music"};
        driver.step();
    }
};

// Follows one 2 s clip through a one-shot, a pause and its natural end, then reads the record of
// what was started.
TEST(AudioSource, PlaysPausesAndPlaysOnceOverWhatIsPlaying) {
    Rig r;
    r.source->play();
    EXPECT_TRUE(r.source->isPlaying());
    r.driver.runFor(0.5);
    r.source->playOneShot(AudioClip{"click"});
    EXPECT_TRUE(r.source->isPlaying()) << "a one-shot leaves the main clip alone";

    r.source->pause();
    EXPECT_FALSE(r.source->isPlaying());
    EXPECT_TRUE(r.source->isPaused());
    r.driver.runFor(5.0);  // paused time does not count
    r.source->unpause();
    EXPECT_TRUE(r.source->isPlaying());
    // Before the pause 0.5 s had played, so this makes 1.9 s of the 2 s. The next 0.2 s goes past
    // the end, while counting the 5 s of pause would have ended the clip long before.
    r.driver.runFor(1.4);
    EXPECT_TRUE(r.source->isPlaying());
    r.driver.runFor(0.2);
    EXPECT_FALSE(r.source->isPlaying()) << "2 s of clip have played";

    // Two entries, not three: going on after a pause is not a new play.
    ASSERT_EQ(r.audio.played().size(), 2u);
    EXPECT_EQ(r.audio.played()[0].clip, "music");
    EXPECT_FALSE(r.audio.played()[0].oneShot);
    EXPECT_EQ(r.audio.played()[1].clip, "click");
    EXPECT_TRUE(r.audio.played()[1].oneShot);
    EXPECT_EQ(r.audio.played()[1].source, "/Bus");
    // The time is that of the one-shot's start, half a second into the run. The tolerance leaves
    // room for time moving in whole frames.
    EXPECT_NEAR(r.audio.played()[1].time, 0.5, 0.02);
}

TEST(AudioSource, TheRecordCountsEveryPlayOfAClip) {
    Rig r;
    r.source->playOneShot(AudioClip{"door"});
    // The door clip lasts 0.4 s, so the first one is still sounding when the second starts, and
    // both must be counted.
    r.driver.runFor(0.2);
    r.source->playOneShot(AudioClip{"door"});  // overlapping the first
    r.source->setVolume(0.25f);
    r.source->playOneShot(AudioClip{"click"}, 0.5f);
    EXPECT_EQ(r.audio.playCount("door"), 2);
    EXPECT_EQ(r.audio.playCount("click"), 1);
    // The source's volume and the one-shot's own scale are multiplied: 0.25 * 0.5 = 0.125.
    EXPECT_FLOAT_EQ(r.audio.played().back().volume, 0.125f);
}

TEST(AudioSource, HidingStopsItAndPlayOnShownStartsIt) {
    Rig r;
    r.source->loop = true;
    // Set while the object is already shown, so it takes a hide and a show to make the source
    // start by itself.
    r.source->playOnShown = true;
    r.source->object().hide();
    r.source->object().show();
    EXPECT_TRUE(r.source->isPlaying());
    // Five times the clip's length, so a source that did not loop would have gone quiet by now.
    r.driver.runFor(10.0);
    EXPECT_TRUE(r.source->isPlaying()) << "a looping clip plays on";
    r.source->object().hide();
    EXPECT_FALSE(r.source->isPlaying());
}

TEST(AudioSystem, TheBackEndHearsPlaysPausesVolumesAndTheMasterVolume) {
    Rig r;
    auto be = std::make_shared<RecordingBackend>();
    r.audio.setBackend(be);
    // Attaching a back end passes it the current master volume at once, with no change needed: the
    // -1 it began with has become 1.
    EXPECT_FLOAT_EQ(be->master, 1.0f);
    r.audio.setMasterVolume(3.0f);  // clamped
    EXPECT_FLOAT_EQ(be->master, 1.0f);
    r.audio.setMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(be->master, 0.5f);

    r.source->loop = true;
    r.source->play();
    r.source->setVolume(0.0f);  // a muted source keeps playing
    r.source->pause();
    r.source->unpause();
    r.source->stop();
    // The muted voice is neither stopped nor started afresh: the pause, resume and stop that
    // follow still name voice 1.
    EXPECT_EQ(be->calls, (std::vector<std::string>{"play music loop", "volume 1 0.000000", "pause 1", "resume 1", "stop 1"}));
    EXPECT_FLOAT_EQ(r.audio.played().back().master, 0.5f);
}

// A hold (a level's pause) silences what sounds and brings it back from where it was: a one-shot
// held half-way still has its other half to play, what starts during the hold is heard, and a
// voice its own source paused meanwhile stays paused.
TEST(AudioSystem, AHoldSilencesWhatSoundsAndReleasesItWhereItWas) {
    Rig r;
    auto be = std::make_shared<RecordingBackend>();
    r.audio.setBackend(be);
    AudioSource* engine = r.engine.createObject("Engine").addComponent<AudioSource>();
    engine->clip = AudioClip{"music"};
    engine->loop = true;
    r.driver.step();
    engine->play();                              // voice 1
    r.source->playOneShot(AudioClip{"door"});    // voice 2, 0.4 s
    r.source->loop = true;
    r.source->play();                            // voice 3
    r.driver.runFor(0.2);

    r.audio.holdSounding();
    EXPECT_TRUE(r.audio.holding());
    EXPECT_TRUE(r.audio.sounding("music").empty());
    EXPECT_TRUE(r.audio.sounding("door").empty());
    r.source->playOneShot(AudioClip{"click"});   // voice 4: the pause panel's click
    EXPECT_EQ(r.audio.sounding("click").size(), 1u);
    r.source->pause();                           // its own pause, during the hold
    engine->pause();
    engine->unpause();                           // paused and unpaused: still held
    r.driver.runFor(5.0);

    be->calls.clear();
    r.audio.releaseHeld();
    EXPECT_FALSE(r.audio.holding());
    EXPECT_EQ(be->calls, (std::vector<std::string>{"resume 1", "resume 2"}));
    ASSERT_EQ(r.audio.sounding("music").size(), 1u);
    EXPECT_EQ(r.audio.sounding("music")[0].source, "/Engine");
    EXPECT_EQ(r.audio.sounding("door").size(), 1u) << "half of it is still to come";
    r.driver.runFor(0.3);
    EXPECT_TRUE(r.audio.sounding("door").empty());
    r.source->unpause();
    EXPECT_EQ(r.audio.sounding("music").size(), 2u);
}

// A loop's rate changes as it plays (the engine's revs): the back end hears each change once, the
// record of what sounds has the rate now, a stopped voice is no longer asked about, and a clip
// played once is never pitched.
TEST(AudioSystem, APitchChangeReachesTheBackEndAndTheRecordOfWhatSounds) {
    Rig r;
    auto be = std::make_shared<RecordingBackend>();
    r.audio.setBackend(be);
    r.source->loop = true;
    // A pitch set before play travels inside the play request, so the list below has no separate
    // pitch call for 1.5.
    r.source->pitch = 1.5f;
    r.source->play();
    r.source->setPitch(2.0f);
    r.source->setPitch(2.0f);   // no change: not sent again
    r.source->setPitch(9.0f);   // clamped to two octaves up
    EXPECT_EQ(be->calls, (std::vector<std::string>{"play music loop at 1.500000", "pitch 1 2.000000", "pitch 1 4.000000"}));
    // There is a voice state to read just while the source has a voice, so this must hold before
    // the next line looks through it.
    ASSERT_TRUE(r.source->voiceState());
    EXPECT_FLOAT_EQ(r.source->voiceState()->pitch, 4.0f);
    ASSERT_EQ(r.audio.sounding("music").size(), 1u);
    EXPECT_EQ(r.audio.sounding("music")[0].source, "/Bus");
    r.source->stop();
    EXPECT_FALSE(r.source->voiceState());
    EXPECT_TRUE(r.audio.sounding("music").empty());
    r.source->setPitch(1.0f);  // on nothing playing: kept for the next play, nothing sent
    EXPECT_EQ(be->calls.back(), "stop 1");
    r.source->loop = false;  // a clip played once keeps its own rate
    r.source->setPitch(2.0f);
    r.source->play();
    r.source->setPitch(3.0f);
    // The text has no "at", so the pitch of 2 set before the play was left out of the request. It
    // is also still the last call, so the change to 3 sent nothing.
    EXPECT_EQ(be->calls.back(), "play music");
    EXPECT_FLOAT_EQ(r.source->voiceState()->pitch, 1.0f);
}

// The settings' volumes are the groups': a change reaches what is already sounding in that group
// only, and a group switched off is silent yet keeps its volume for when it comes back.
TEST(AudioSystem, AGroupsVolumeAndSwitchReachItsVoicesOnly) {
    Rig r;
    auto be = std::make_shared<RecordingBackend>();
    r.audio.setBackend(be);
    r.source->loop = true;
    r.source->volume = 0.5f;
    r.source->group = AudioGroup::Music;
    r.source->play();  // voice 1
    // Its group is left at the default, which the record further down shows to be Effects. It is
    // here to prove that changes to Music pass it by.
    auto* horn = r.engine.createObject("Horn").addComponent<AudioSource>();
    horn->clip = AudioClip{"door"};
    horn->play();  // voice 2, an effect

    r.audio.setGroupVolume(AudioGroup::Music, 0.5f);
    r.audio.setGroupOn(AudioGroup::Music, false);
    EXPECT_FLOAT_EQ(r.audio.groupVolume(AudioGroup::Music), 0.5f);
    EXPECT_FLOAT_EQ(r.audio.heardGroupVolume(AudioGroup::Music), 0.0f);
    r.source->setVolume(1.0f);  // the source's own volume still counts, under the group's
    r.audio.setGroupOn(AudioGroup::Music, true);
    // Each volume sent is the source's times its group's: 0.5 * 0.5 = 0.25, then 0 with the group
    // off, 0 again when the source goes to 1.0, and 1.0 * 0.5 = 0.5 once the group is back on.
    // Voice 2 gets no volume call.
    EXPECT_EQ(be->calls, (std::vector<std::string>{"play music loop", "play door", "volume 1 0.250000",
                                                   "volume 1 0.000000", "volume 1 0.000000", "volume 1 0.500000"}));

    // Changed after the list of calls has been compared, as this one does concern the horn's
    // group.
    r.audio.setGroupVolume(AudioGroup::Effects, 0.2f);
    r.source->playOneShot(AudioClip{"click"});  // a one-shot goes through its source's group
    horn->playOneShot(AudioClip{"click"});
    const auto& rec = r.audio.played();
    // The music and the door come first, so the two clicks are entries 2 and 3.
    ASSERT_EQ(rec.size(), 4u);
    EXPECT_EQ(rec[2].group, AudioGroup::Music);
    // What is heard multiplies the volumes together: the source is at 1.0, the Music group at 0.5
    // and the master at 1, which gives 0.5. The horn's click gets 0.2 from Effects in the same
    // way.
    EXPECT_FLOAT_EQ(rec[2].heard(), 0.5f);
    EXPECT_EQ(rec[3].group, AudioGroup::Effects);
    EXPECT_FLOAT_EQ(rec[3].heard(), 0.2f);
    r.audio.setGroupVolume(AudioGroup::Music, 7.0f);  // clamped
    EXPECT_FLOAT_EQ(r.audio.groupVolume(AudioGroup::Music), 1.0f);
}

TEST(AudioLibrary, FindsClipsUnderTheContentFolderAndReadsTheirLength) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "audio" / "ui");
    // This one carries the extra chunk, so its length comes out right just if the reader steps
    // over the chunk and its pad byte.
    test::writeFile(dir.path() / "audio" / "ui" / "click.wav", wav(22050, 1, 16, 0.5, true));
    test::writeFile(dir.path() / "audio" / "broken.wav", "not a wav file at all");
    // A whole, readable WAV just outside the audio folder. A name that climbed out with ".." would
    // find a real file here, so the refusals below cannot pass merely because nothing was there.
    test::writeFile(dir.path() / "secret.wav", wav(8000, 1, 8, 1.0));
    // The library is given the content root and looks in its audio folder by itself; names are
    // written without that folder and without an ending.
    AudioLibrary lib(dir.path());

    const ClipInfo& click = lib.info("ui/click");
    EXPECT_TRUE(click.exists);
    EXPECT_NEAR(click.lengthSeconds, 0.5, 1e-6);
    EXPECT_EQ(click.file, dir.path() / "audio" / "ui" / "click.wav");

    log::clearRecent();
    // A negative length marks a file whose length could not be read, which keeps it apart from a
    // clip that is merely short.
    EXPECT_LT(lib.info("broken").lengthSeconds, 0.0);
    EXPECT_TRUE(log::contains("is not a WAV file"));
    EXPECT_FALSE(lib.info("missing").exists);
    EXPECT_TRUE(log::contains("no file"));
    // Names stay inside the audio folder.
    for (const char* bad : {"../secret", "/etc/passwd", "ui/../../secret", "a b", "ui//click"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(lib.info(bad).exists);
        // A refused name gets no path at all, so there is nothing a caller could open by mistake.
        EXPECT_TRUE(lib.info(bad).file.empty());
    }
}

// Music is Ogg Vorbis: found under the same name when there is no WAV, its length read from it.
TEST(AudioLibrary, FindsOggMusicWhereThereIsNoWav) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "audio");
    const std::filesystem::path song = std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "audio" / "radio-1.ogg";
    std::filesystem::copy_file(song, dir.path() / "audio" / "song.ogg");
    std::filesystem::copy_file(song, dir.path() / "audio" / "both.ogg");
    // A half-second WAV beside a song of more than 30 s under the same name: the length alone
    // tells which of the two was read.
    test::writeFile(dir.path() / "audio" / "both.wav", wav(22050, 1, 16, 0.5));
    // "OggS" is the mark that opens an Ogg page, so looking at the first four bytes is not enough
    // to turn this file down.
    test::writeFile(dir.path() / "audio" / "fake.ogg", "OggS and then nothing");
    AudioLibrary lib(dir.path());
    EXPECT_EQ(lib.info("song").file.filename(), "song.ogg");
    EXPECT_GT(lib.info("song").lengthSeconds, 30.0);
    EXPECT_NEAR(lib.info("both").lengthSeconds, 0.5, 1e-6) << "the WAV comes first";
    log::clearRecent();
    EXPECT_LT(lib.info("fake").lengthSeconds, 0.0);
    EXPECT_TRUE(log::contains("is not an Ogg Vorbis file"));
}

// What check-content says of a clip's file: nothing for a whole one, a short reason otherwise.
TEST(ClipFiles, AFileIsDecodedWholeAndWhatIsWrongIsSaid) {
    test::TempDir dir;
    std::string good = wav(22050, 1, 16, 0.25);
    std::string eight = wav(8000, 1, 8, 0.25);
    // The header still promises 11025 bytes of sound, but 100 of them are gone from the end.
    std::string cut = good.substr(0, good.size() - 100);
    std::string song = test::readFile(std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "audio" / "radio-2.ogg");
    std::string damaged = song;
    // Overwrites 4000 bytes in the middle and leaves the start as it was. The file still opens as
    // Ogg Vorbis, and the damage shows up just when it is decoded through. The pattern is worked
    // out from the index, so each run damages it alike.
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 4000; ++i) damaged[i] = static_cast<char>(i * 7);
    const struct {
        const char* file;
        std::string bytes;
        std::string problem;  // "" for none
    } cases[] = {
        {"good.wav", good, ""},
        {"extra.wav", wav(22050, 1, 16, 0.25, true), ""},
        {"eight.wav", eight, "is not 16-bit"},
        {"cut.wav", cut, "is cut short"},
        {"empty.wav", wav(22050, 1, 16, 0.0), "holds no sound"},
        {"text.wav", "hello", "is not a WAV file"},
        {"song.ogg", song, ""},
        {"text.ogg", "hello", "is not an Ogg Vorbis file"},
        {"damaged.ogg", damaged, "is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        test::writeFile(dir / c.file, c.bytes);
        std::string problem = clipFileProblem(dir / c.file);
        if (c.problem.empty()) EXPECT_EQ(problem, "");
        else EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem) << problem;
    }
    EXPECT_EQ(clipFileProblem(dir / "missing.wav"), "no file");
}

// check-content's clip check: one line per clip at fault, at the first place that names it, and
// nothing to say of the game's own content.
TEST(ClipFiles, EveryClipNamedInContentHasAFileThatDecodes) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::filesystem::create_directories(dir.path() / "templates" / "ui");
    std::filesystem::create_directories(dir.path() / "audio");
    test::writeFile(dir.path() / "audio" / "door.wav", wav(22050, 1, 16, 0.3));
    // An 8-bit file: it exists and is a WAV, but still counts as a clip at fault. The 16-bit door
    // above is named in the scene too and must give no line.
    test::writeFile(dir.path() / "audio" / "horn.wav", wav(22050, 1, 8, 0.3));
    test::writeFile(dir.path() / "scenes" / "A.json",
                    "// a header line\n{\"objects\": [{\"name\": \"Bus\", \"components\": [{\"type\": \"AudioSource\", "
                    "\"clip\": \"audio:door\"}, {\"type\": \"X\", \"list\": [\"audio:horn\", \"audio:gone\"]}]}]}");
    // 'gone' is named here again, but scenes/A.json came first, so it gets no second line. '../x'
    // is turned down as a name, before any question of a file.
    test::writeFile(dir.path() / "scenes" / "B.json", "{\"a/b\": \"audio:gone\", \"c\": \"audio:../x\"}");
    test::writeFile(dir.path() / "templates" / "ui" / "button.json", "{\"click\": \"audio:click\"}");
    std::vector<ContentProblem> problems;
    checkNamedClips(dir.path(), problems);
    std::vector<std::string> lines;
    for (const ContentProblem& p : problems) lines.push_back(p.text());
    // The first two lines point into a list inside a component of type "X", which this test
    // registers nowhere: clip names are found by their "audio:" prefix, wherever they stand.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "scenes/A.json:/objects/0/components/1/list/0: clip 'horn': audio/horn.wav is not 16-bit",
                         "scenes/A.json:/objects/0/components/1/list/1: no file for clip 'gone' (audio/gone.wav or .ogg)",
                         "scenes/B.json:/c: '../x' is not a usable clip name",
                         "templates/ui/button.json:/click: no file for clip 'click' (audio/click.wav or .ogg)",
                     }));

    problems.clear();
    // Adds one failure per problem, so a single run names each clip at fault.
    checkNamedClips(COACHLINE_SOURCE_CONTENT_DIR, problems);
    for (const ContentProblem& p : problems) ADD_FAILURE() << p.text();
}

}  // namespace
}  // namespace cl
