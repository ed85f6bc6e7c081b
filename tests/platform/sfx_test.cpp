// The committed clips are what our synthesiser makes, and none of them is silent.
#include <gtest/gtest.h>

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
        std::vector<int16_t> made = pcm(sfx::encodeWav(clip.samples));
        std::vector<int16_t> committed = pcm(test::readFile(dir / (clip.name + ".wav")));
        ASSERT_EQ(made.size(), committed.size()) << "run coachline-sfx content/audio after changing a sound";
        int off = 0;
        for (std::size_t i = 0; i < made.size(); ++i) off += std::abs(made[i] - committed[i]) > 2;  // libm rounding
        EXPECT_EQ(off, 0) << "run coachline-sfx content/audio after changing a sound";

        double seconds = static_cast<double>(clip.samples.size()) / sfx::kSampleRate;
        EXPECT_GT(seconds, 0.04);
        EXPECT_LT(seconds, 10.0);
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

}  // namespace
}  // namespace cl
