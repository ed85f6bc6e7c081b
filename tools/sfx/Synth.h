#pragma once
// Our sound effects and music, made from oscillators and noise: every clip the game plays is
// defined here, so nothing comes from outside and anyone can change a sound.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cl::sfx {

constexpr int kSampleRate = 22050;
constexpr int kSongSampleRate = 11025;  // the radio's songs

struct Clip {
    std::string name;
    std::vector<float> samples;  // mono, -1..1
    int rate = kSampleRate;
};

// Every clip, normalised to the same peak; the same bytes on every run.
std::vector<Clip> makeAllClips();
// The radio's songs ("radio-1" ...): loops of 30 s or more (part of makeAllClips).
std::vector<Clip> makeSongs();

// 16-bit PCM mono WAV bytes.
std::string encodeWav(const std::vector<float>& samples, int rate = kSampleRate);

// Writes every clip as DIR/NAME.wav; false (with a message on stderr) when a file cannot be written.
bool writeAllClips(const std::filesystem::path& dir);

}  // namespace cl::sfx
