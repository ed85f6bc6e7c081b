// The committed clips are what our synthesiser makes, and none of them is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Synth.h"
#include "support/TempDir.h"

namespace cl {
namespace {

std::vector<int16_t> pcm(const std::string& wav) {
    std::vector<int16_t> out;
    if (wav.size() < 44) return out;
    out.resize((wav.size() - 44) / 2);
    std::memcpy(out.data(), wav.data() + 44, out.size() * 2);
    return out;
}

TEST(SoundClips, TheCommittedClipsAreTheSynthesisersOutputAndAllAudible) {
    const std::filesystem::path dir = std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "audio";
    for (const sfx::Clip& clip : sfx::makeAllClips()) {
        SCOPED_TRACE(clip.name);
        std::vector<int16_t> made = pcm(sfx::encodeWav(clip.samples, clip.rate));
        std::vector<int16_t> committed = pcm(test::readFile(dir / (clip.name + ".wav")));
        ASSERT_EQ(made.size(), committed.size()) << "run coachline-sfx content/audio after changing a sound";
        int off = 0;
        for (std::size_t i = 0; i < made.size(); ++i) off += std::abs(made[i] - committed[i]) > 2;  // libm rounding
        EXPECT_EQ(off, 0) << "run coachline-sfx content/audio after changing a sound";

        double seconds = static_cast<double>(clip.samples.size()) / clip.rate;
        EXPECT_GT(seconds, 0.04);
        EXPECT_LT(seconds, clip.name.rfind("radio-", 0) == 0 && clip.name != "radio-noise" ? 40.0 : 10.0);
        double sum = 0.0;
        float peak = 0.0f;
        for (float v : clip.samples) {
            sum += static_cast<double>(v) * v;
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(std::sqrt(sum / static_cast<double>(clip.samples.size())), 0.02) << "too quiet";
        EXPECT_LE(peak, 0.9f);
        EXPECT_NEAR(peak, 0.89f, 0.01f) << "every clip is normalised to the same peak";
    }
}

// The radio's songs: long loops that differ from one another and come round without a click.
TEST(SoundClips, TheRadioSongsAreDistinctSeamlessLoopsOfHalfAMinute) {
    std::vector<sfx::Clip> songs = sfx::makeSongs();
    ASSERT_GE(songs.size(), 4u);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const sfx::Clip& song = songs[i];
        SCOPED_TRACE(song.name);
        EXPECT_GE(static_cast<double>(song.samples.size()) / song.rate, 30.0);
        // Across the loop point the wave moves no more than it does from one sample to the next anywhere.
        float steepest = 0.0f;
        for (std::size_t k = 1; k < song.samples.size(); ++k)
            steepest = std::max(steepest, std::abs(song.samples[k] - song.samples[k - 1]));
        EXPECT_LE(std::abs(song.samples.front() - song.samples.back()), steepest);
        // Loud all the way through: no bar of silence in the middle of a song.
        const std::size_t second = static_cast<std::size_t>(song.rate);
        for (std::size_t from = 0; from + second <= song.samples.size(); from += second) {
            double sum = 0.0;
            for (std::size_t k = from; k < from + second; ++k) sum += static_cast<double>(song.samples[k]) * song.samples[k];
            EXPECT_GT(std::sqrt(sum / static_cast<double>(second)), 0.05) << "quiet second at " << from / second << " s";
        }
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(song.samples.size() == songs[j].samples.size() &&
                         std::equal(song.samples.begin(), song.samples.end(), songs[j].samples.begin()))
                << "the same as " << songs[j].name;
    }
}

}  // namespace
}  // namespace cl
