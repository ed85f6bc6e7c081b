#pragma once
// The files clips live in: 16-bit PCM WAV for effects, Ogg Vorbis for music. What a file holds,
// read without playing it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cl {

// Length in seconds of an Ogg Vorbis file from its headers, or nothing when it is not one.
std::optional<double> oggLengthSeconds(const std::filesystem::path& file);

// Decodes the whole file (WAV or Ogg Vorbis, by its extension): empty when every sample is
// there, else what is wrong with it, in a few words.
std::string clipFileProblem(const std::filesystem::path& file);

}  // namespace cl

namespace cl {

struct ContentProblem;

// check-content's look at the sound: every clip a scene or template names ("audio:NAME") has its
// file and that file decodes. One problem per clip, at the first place that names it.
void checkNamedClips(const std::filesystem::path& contentDir, std::vector<ContentProblem>& problems);

}  // namespace cl
