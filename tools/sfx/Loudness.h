#pragma once
// Loudness as EBU R128 measures it (libebur128), and bringing a clip to a target loudness
// without letting its peaks past a ceiling.

#include <string_view>
#include <vector>

namespace cl::sfx {

// What a clip is for: each kind is heard at its own level, so a door and a horn sit together
// and the engine and the ambience stay under the effects.
enum class LoudnessKind { Effect, Interface, Music, EngineLoop, Ambience };

// Target loudness of a kind, in LUFS.
double targetLoudness(LoudnessKind kind);
// The kind a clip name belongs to.
LoudnessKind kindOfClip(std::string_view name);

constexpr float kPeakCeiling = 0.89f;  // about -1 dBFS: nothing reaches full scale

// Loudness of interleaved samples (-1..1) in LUFS. Clips of at least 0.4 s give their integrated
// loudness; shorter ones the loudness over their whole length. Below -70: silence.
double measureLoudness(const std::vector<float>& samples, int rate, int channels = 1);

// Scales `samples` to `targetLufs`, easing down the few peaks that would pass `ceiling` with a
// smooth gain (a limiter), and measures again until it is there.
void matchLoudness(std::vector<float>& samples, int rate, double targetLufs, int channels = 1,
                   float ceiling = kPeakCeiling);

}  // namespace cl::sfx
