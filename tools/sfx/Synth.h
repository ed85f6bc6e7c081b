#pragma once
// Our sound effects, made from oscillators and noise: every effect the game plays is defined here,
// so nothing comes from outside and anyone can change a sound. Each is brought to the loudness of
// its kind (Loudness.h). The music is written as notes instead (Score.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace cl::sfx {

constexpr int kSampleRate = 22050;

struct Clip {
    std::string name;
    std::vector<float> samples;  // mono, -1..1
    int rate = kSampleRate;
};

// Every effect at its kind's loudness; the same bytes on every run.
std::vector<Clip> makeAllClips();

// 16-bit PCM mono WAV bytes.
std::string encodeWav(const std::vector<float>& samples, int rate = kSampleRate);

// Writes every clip as DIR/NAME.wav; false (with a message on stderr) when a file cannot be written.
bool writeAllClips(const std::filesystem::path& dir);

}  // namespace cl::sfx
