// The committed clips: the effects are what our synthesiser makes, every clip sits at its kind's
// loudness, and the music decodes into distinct seamless loops of half a minute or more.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "Loudness.h"
#include "Score.h"
#include "Synth.h"
#include "support/TempDir.h"

namespace cl {
namespace {

const std::filesystem::path kAudio = std::filesystem::path(COACHLINE_SOURCE_CONTENT_DIR) / "audio";

struct Decoded {
    std::vector<float> samples;  // interleaved
    int rate = 0;
    int channels = 0;
    std::size_t frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
};

// Our WAVs are plain: a 44-byte header, then 16-bit samples.
Decoded decodeWav(const std::string& bytes) {
    Decoded d;
    if (bytes.size() < 44) return d;
    std::uint32_t rate;
    std::uint16_t channels;
    std::memcpy(&rate, bytes.data() + 24, 4);
    std::memcpy(&channels, bytes.data() + 22, 2);
    d.rate = static_cast<int>(rate);
    d.channels = channels;
    std::vector<std::int16_t> pcm((bytes.size() - 44) / 2);
    std::memcpy(pcm.data(), bytes.data() + 44, pcm.size() * 2);
    for (std::int16_t v : pcm) d.samples.push_back(static_cast<float>(v) / 32768.0f);
    return d;
}

Decoded decodeOgg(const std::filesystem::path& file) {
    Decoded d;
    OggVorbis_File vf;
    if (ov_fopen(file.string().c_str(), &vf) != 0) return d;
    d.rate = static_cast<int>(ov_info(&vf, -1)->rate);
    d.channels = ov_info(&vf, -1)->channels;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < d.channels; ++c) d.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return d;
}

Decoded decodeFile(const std::filesystem::path& file) {
    return file.extension() == ".ogg" ? decodeOgg(file) : decodeWav(test::readFile(file));
}

bool isLoop(const std::string& name) {
    sfx::LoudnessKind k = sfx::kindOfClip(name);
    return k == sfx::LoudnessKind::Music || k == sfx::LoudnessKind::EngineLoop || k == sfx::LoudnessKind::Ambience;
}

TEST(SoundClips, TheCommittedEffectsAreTheSynthesisersOutputAndAllAudible) {
    for (const sfx::Clip& clip : sfx::makeAllClips()) {
        SCOPED_TRACE(clip.name);
        Decoded made = decodeWav(sfx::encodeWav(clip.samples, clip.rate));
        Decoded committed = decodeWav(test::readFile(kAudio / (clip.name + ".wav")));
        ASSERT_EQ(made.samples.size(), committed.samples.size()) << "run coachline-sfx content/audio after changing a sound";
        int off = 0;
        for (std::size_t i = 0; i < made.samples.size(); ++i) off += std::abs(made.samples[i] - committed.samples[i]) > 2.5f / 32768.0f;  // libm rounding
        EXPECT_EQ(off, 0) << "run coachline-sfx content/audio after changing a sound";

        EXPECT_GT(made.seconds(), 0.04);
        EXPECT_LT(made.seconds(), 15.0);
        float peak = 0.0f;
        for (float v : clip.samples) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << "too quiet";
        EXPECT_LE(peak, sfx::kPeakCeiling + 1e-4f) << "clipped";
    }
}

// Every clip in the folder, effects and music alike, within 1.5 LU of its kind's level, so no
// sound jumps out of the mix and none is lost under it.
TEST(SoundClips, EveryClipSitsAtItsKindsLoudness) {
    int clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kAudio)) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(entry.path().filename().string());
        Decoded d = decodeFile(entry.path());
        ASSERT_GT(d.frames(), 0u) << "does not decode";
        double target = sfx::targetLoudness(sfx::kindOfClip(name));
        EXPECT_NEAR(sfx::measureLoudness(d.samples, d.rate, d.channels), target, 1.5);
        ++clips;
    }
    EXPECT_GE(clips, 20);
}

// Loops come round without a click: across the seam the wave moves no more than it does from
// one sample to the next anywhere else.
TEST(SoundClips, LoopsComeRoundWithoutAStep) {
    for (const auto& entry : std::filesystem::directory_iterator(kAudio)) {
        const std::string name = entry.path().stem().string();
        if (!isLoop(name)) continue;
        SCOPED_TRACE(name);
        Decoded d = decodeFile(entry.path());
        ASSERT_GT(d.frames(), 2u);
        const auto ch = static_cast<std::size_t>(d.channels);
        float steepest = 0.0f;
        for (std::size_t k = ch; k < d.samples.size(); ++k) steepest = std::max(steepest, std::abs(d.samples[k] - d.samples[k - ch]));
        for (std::size_t c = 0; c < ch; ++c)
            EXPECT_LE(std::abs(d.samples[c] - d.samples[d.samples.size() - ch + c]), steepest);
    }
}

// Shares of a signal's energy below 200 Hz (bass, kick), between, and above 4 kHz (cymbals,
// brightness), through one-pole filters: enough to tell a band from a lone tone or from noise.
std::array<double, 3> bandShares(const Decoded& d) {
    const double lowK = 1.0 - std::exp(-2.0 * 3.14159265 * 200.0 / d.rate);
    const double highK = 1.0 - std::exp(-2.0 * 3.14159265 * 4000.0 / d.rate);
    double lp = 0.0, lp4k = 0.0, e[3] = {0, 0, 0};
    for (std::size_t f = 0; f < d.frames(); ++f) {
        double x = 0.0;
        for (int c = 0; c < d.channels; ++c) x += d.samples[f * static_cast<std::size_t>(d.channels) + static_cast<std::size_t>(c)];
        lp += (x - lp) * lowK;
        lp4k += (x - lp4k) * highK;
        e[0] += lp * lp;
        e[1] += (lp4k - lp) * (lp4k - lp);
        e[2] += (x - lp4k) * (x - lp4k);
    }
    double total = e[0] + e[1] + e[2];
    return {e[0] / total, e[1] / total, e[2] / total};
}

// The menu's and the radio's music: Ogg files that decode into distinct pieces of half a minute
// or more, loud all the way through, never clipped, with a bass, a middle and a top.
TEST(SoundClips, TheMusicIsDistinctHalfMinutePiecesThatDecode) {
    std::map<std::string, std::vector<double>> shapes;  // loudness second by second
    for (const sfx::Song& song : sfx::composeSongs()) {
        SCOPED_TRACE(song.name);
        Decoded d = decodeOgg(kAudio / (song.name + ".ogg"));
        ASSERT_GT(d.frames(), 0u) << "run coachline-music content/audio after changing the music";
        EXPECT_NEAR(d.seconds(), song.seconds(), 0.05) << "run coachline-music content/audio after changing the music";
        EXPECT_GE(d.seconds(), 30.0);
        float peak = 0.0f;
        for (float v : d.samples) peak = std::max(peak, std::abs(v));
        EXPECT_LT(peak, 0.98f);
        std::array<double, 3> bands = bandShares(d);
        EXPECT_GT(bands[0], 0.05) << "a bass line and a kick";
        EXPECT_GT(bands[1], 0.2) << "the tune and the chords";
        EXPECT_GT(bands[2], 0.001) << "cymbals and brightness";
        const auto second = static_cast<std::size_t>(d.rate) * static_cast<std::size_t>(d.channels);
        std::vector<double>& shape = shapes[song.name];
        for (std::size_t from = 0; from + second <= d.samples.size(); from += second) {
            double sum = 0.0;
            for (std::size_t k = from; k < from + second; ++k) sum += static_cast<double>(d.samples[k]) * d.samples[k];
            double rms = std::sqrt(sum / static_cast<double>(second));
            EXPECT_GT(rms, 0.03) << "quiet second at " << from / second << " s";
            shape.push_back(rms);
        }
    }
    for (auto a = shapes.begin(); a != shapes.end(); ++a)
        for (auto b = std::next(a); b != shapes.end(); ++b) EXPECT_NE(a->second, b->second) << a->first << " and " << b->first;
}

// Reads back the MIDI file a song is written as: every part's track, each note started and ended
// within the loop, and the tempo the song is meant to have.
TEST(SoundScore, EverySongIsAWholeMidiFileWithTuneChordsBassAndDrums) {
    auto be16 = [](const std::string& s, std::size_t at) { return (unsigned char)s[at] << 8 | (unsigned char)s[at + 1]; };
    auto be32 = [&](const std::string& s, std::size_t at) { return std::uint32_t(be16(s, at)) << 16 | be16(s, at + 2); };
    for (const sfx::Song& song : sfx::composeSongs()) {
        SCOPED_TRACE(song.name);
        EXPECT_GE(song.seconds(), 30.0);
        for (sfx::Role role : {sfx::Role::Melody, sfx::Role::Chords, sfx::Role::Bass, sfx::Role::Drums})
            EXPECT_TRUE(std::any_of(song.parts.begin(), song.parts.end(),
                                    [&](const sfx::Part& p) { return p.role == role && !p.notes.empty(); }));
        const std::string midi = sfx::encodeMidi(song);
        ASSERT_EQ(midi.substr(0, 4), "MThd");
        const int tracks = be16(midi, 10), division = be16(midi, 12);
        EXPECT_EQ(tracks, static_cast<int>(song.parts.size()) + 1);
        const auto loopEnd = static_cast<std::uint32_t>(song.bars * 4 * division);
        std::size_t at = 14;
        std::size_t notes = 0;
        for (int t = 0; t < tracks; ++t) {
            ASSERT_EQ(midi.substr(at, 4), "MTrk");
            const std::size_t end = at + 8 + be32(midi, at + 4);
            ASSERT_LE(end, midi.size());
            std::map<int, int> open;  // channel * 128 + key: notes sounding
            std::uint32_t tick = 0;
            bool ended = false;
            for (std::size_t p = at + 8; p < end && !ended;) {
                std::uint32_t delta = 0;
                unsigned char b;
                do {
                    b = static_cast<unsigned char>(midi[p++]);
                    delta = delta << 7 | (b & 0x7f);
                } while (b & 0x80);
                tick += delta;
                auto status = static_cast<unsigned char>(midi[p]);
                if (status == 0xff) {
                    auto type = static_cast<unsigned char>(midi[p + 1]);
                    std::size_t len = static_cast<unsigned char>(midi[p + 2]);
                    if (type == 0x51) EXPECT_NEAR(60e6 / (be32(midi, p + 2) & 0xffffff), song.bpm, 0.01);
                    if (type == 0x2f) {
                        ended = true;
                        EXPECT_EQ(tick, loopEnd);
                    }
                    p += 3 + len;
                } else {
                    int kind = status & 0xf0, key = (status & 0x0f) * 128 + static_cast<unsigned char>(midi[p + 1]);
                    if (kind == 0x90) ++open[key], ++notes;
                    if (kind == 0x80) {
                        EXPECT_GT(open[key], 0) << "a note ends that never began";
                        --open[key];
                    }
                    EXPECT_LE(tick, loopEnd);
                    p += kind == 0xc0 ? 2 : 3;
                }
            }
            EXPECT_TRUE(ended);
            for (auto [key, n] : open) EXPECT_EQ(n, 0) << "note " << key % 128 << " never ends";
            at = end;
        }
        EXPECT_GT(notes, static_cast<std::size_t>(song.bars) * 8);
    }
}

}  // namespace
}  // namespace cl
