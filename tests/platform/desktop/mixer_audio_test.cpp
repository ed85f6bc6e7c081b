// Sound through the mixer, and silence when there is no sound device.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Log.h"
#include "platform/desktop/MixerAudio.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// A short, real WAV file: 0.1 s of a 440 Hz tone.
void writeTone(const std::filesystem::path& file) {
    const int rate = 22050, n = rate / 10;
    std::string data;
    for (int i = 0; i < n; ++i) {
        auto s = static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / rate));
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

}  // namespace
}  // namespace cl
