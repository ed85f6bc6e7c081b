// Sound through the mixer, what it really puts out, and silence when there is no sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/desktop/MixerAudio.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// A short, real WAV file: 0.1 s of a 440 Hz tone (a whole number of cycles, so it loops cleanly).
void writeTone(const std::filesystem::path& file, double hz = 440.0) {
    const int rate = 22050, n = rate / 10;
    std::string data;
    for (int i = 0; i < n; ++i) {
        auto s = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * hz * i / rate));
        data.append(reinterpret_cast<const char*>(&s), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    std::string wav = "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
                      u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) + data;
    test::writeFile(file, wav);
}

void playDoorTwice(const std::filesystem::path& content) {
    Engine engine;
    HeadlessDriver driver(engine);
    AudioSystem& audio = installAudio(engine, {.contentDir = content});
    audio.setBackend(makeMixerAudio());
    auto* source = engine.createObject("Bus").addComponent<AudioSource>();
    source->playOneShot(AudioClip{"door"});
    driver.step(2);
    source->playOneShot(AudioClip{"door"});
    audio.setMasterVolume(0.5f);
    driver.step(2);
    EXPECT_EQ(audio.playCount("door"), 2);
}

TEST(MixerAudio, PlaysThroughTheDeviceAndRunsSilentWithoutOne) {
    test::TempDir content;
    std::filesystem::create_directories(content / "audio");
    writeTone(content / "audio" / "door.wav");
    log::setEcho(false);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log::clearRecent();
    playDoorTwice(content.path());
    EXPECT_FALSE(log::contains("no sound device"));

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    log::clearRecent();
    playDoorTwice(content.path());
    int said = 0;
    for (auto& line : log::recent()) said += line.find("no sound device") != std::string::npos;
    EXPECT_EQ(said, 1) << "silence is reported once";
    log::setEcho(true);
}

// Zero crossings per second of the left channel of 16-bit stereo, over [from, to) frames.
double crossingsPerSecond(const std::vector<int16_t>& pcm, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t f = from + 1; f < to; ++f) n += (pcm[2 * f] >= 0) != (pcm[2 * (f - 1)] >= 0);
    return n * 44100.0 / static_cast<double>(to - from);
}

// What the mixer really puts out, through SDL's disk driver: a loop whose pitch is raised plays
// its tone higher, and the Ogg music streams.
TEST(MixerAudio, APitchedLoopSoundsHigherAndOggMusicPlays) {
    test::TempDir content;
    std::filesystem::create_directories(content / "audio");
    writeTone(content / "audio" / "engine.wav", 220.0);
    std::filesystem::copy_file(std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "audio" / "radio-1.ogg",
                               content / "audio" / "song.ogg");
    const std::filesystem::path out = content / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    {
        Engine engine;
        HeadlessDriver driver(engine);
        AudioSystem& audio = installAudio(engine, {.contentDir = content.path()});
        audio.setBackend(makeMixerAudio());
        auto* engineLoop = engine.createObject("Bus").addComponent<AudioSource>();
        engineLoop->clip = AudioClip{"engine"};
        engineLoop->loop = true;
        engineLoop->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        engineLoop->setPitch(2.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        engineLoop->stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        auto* radio = engine.createObject("Radio").addComponent<AudioSource>();
        radio->clip = AudioClip{"song"};
        radio->group = AudioGroup::Music;
        radio->play();
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        radio->stop();
        audio.setBackend(nullptr);  // the device closes, the file is complete
    }
    unsetenv("SDL_DISKAUDIOFILE");
    std::string raw = test::readFile(out);
    std::vector<int16_t> pcm(raw.size() / 2);
    std::memcpy(pcm.data(), raw.data(), pcm.size() * 2);
    const std::size_t frames = pcm.size() / 2;
    ASSERT_GT(frames, 44100u) << "the disk driver wrote what was mixed";
    // The engine's stretch: from its first sound to the gap before the music.
    std::size_t first = 0;
    while (first < frames && std::abs(pcm[2 * first]) < 200) ++first;
    std::size_t last = first;
    for (std::size_t quiet = 0, f = first; f < frames && quiet < 2000; ++f) {
        if (std::abs(pcm[2 * f]) < 200) ++quiet;
        else quiet = 0, last = f;
    }
    ASSERT_GT(last - first, 44100u) << "the loop played for over a second";
    const std::size_t window = 8000;  // about 0.18 s at each end
    double low = crossingsPerSecond(pcm, first + 1000, first + 1000 + window);
    double high = crossingsPerSecond(pcm, last - 1000 - window, last - 1000);
    EXPECT_NEAR(low, 440.0, 30.0) << "220 Hz at pitch 1";
    EXPECT_NEAR(high, 880.0, 60.0) << "an octave up at pitch 2";

    double music = 0.0;
    for (std::size_t f = last + 4000; f < frames; ++f) music += std::abs(pcm[2 * f]);
    EXPECT_GT(music / static_cast<double>(frames - std::min(frames, last + 4000)), 100.0) << "the Ogg song was heard";
}

}  // namespace
}  // namespace cl
