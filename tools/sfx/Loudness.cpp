/*
 * Sorts clips into kinds by name, gives each kind a target level, and scales samples until
 * libebur128 measures them at the level asked for. Matching is a loop of measuring, applying one
 * gain to the whole clip and limiting its peaks; since limiting can take loudness away again, the
 * next round measures the result. No state is kept between calls, and the samples are changed in
 * place.
 */
#include "Loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace cl::sfx {

double targetLoudness(LoudnessKind kind) {
    switch (kind) {
        case LoudnessKind::Effect: return -16.0;
        case LoudnessKind::Interface: return -20.0;  // clicks and ticks: heard, never in the way
        case LoudnessKind::Music: return -18.0;
        case LoudnessKind::EngineLoop: return -21.0;  // on for the whole drive
        case LoudnessKind::Ambience: return -27.0;    // a bed under everything else
    }
    return -16.0;
}

LoudnessKind kindOfClip(std::string_view name) {
    // A name shorter than the prefix compares unequal, so short names need no length check.
    auto starts = [&](std::string_view p) { return name.substr(0, p.size()) == p; };
    if (name == "click" || starts("indicator-")) return LoudnessKind::Interface;
    if (name == "engine-idle") return LoudnessKind::EngineLoop;
    if (starts("ambience-")) return LoudnessKind::Ambience;
    // "radio-noise" is left out of the music and falls through to Effect, as does a name no rule
    // matches.
    if (starts("music-") || (starts("radio-") && name != "radio-noise")) return LoudnessKind::Music;
    return LoudnessKind::Effect;
}

double measureLoudness(const std::vector<float>& samples, int rate, int channels) {
    // Minus infinity is the answer for unusable input and for library failures alike;
    // matchLoudness then leaves the clip untouched.
    if (samples.empty() || rate <= 0 || channels <= 0) return -HUGE_VAL;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    const double seconds = static_cast<double>(frames) / rate;
    // Integrated loudness is built from 400 ms blocks, and a shorter clip never fills one. It is
    // measured over a window of its own length instead: 12000 frames at 48000 Hz give 0.25 s, so
    // 250 ms.
    const bool whole = seconds < 0.4;
    int mode = EBUR128_MODE_I | EBUR128_MODE_M;
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> st(
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(rate), mode),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!st) return -HUGE_VAL;
    if (whole) ebur128_set_max_window(st.get(), 400);
    ebur128_add_frames_float(st.get(), samples.data(), frames);
    double out = -HUGE_VAL;
    if (whole) {
        auto ms = static_cast<unsigned long>(std::max(1.0, std::floor(seconds * 1000.0)));
        if (ebur128_loudness_window(st.get(), ms, &out) != EBUR128_SUCCESS) return -HUGE_VAL;
    } else if (ebur128_loudness_global(st.get(), &out) != EBUR128_SUCCESS) {
        return -HUGE_VAL;
    }
    return out;
}

namespace {

// A gain that keeps every sample under `ceiling`: it falls ahead of a peak over ~2 ms and
// recovers over ~40 ms, so the limiting is heard as a level, not as distortion.
void limit(std::vector<float>& s, int rate, int channels, float ceiling) {
    const std::size_t frames = s.size() / static_cast<std::size_t>(channels);
    std::vector<float> gain(frames, 1.0f);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            float a = std::abs(s[f * channels + c]);
            // All channels of a frame share one gain, set by the loudest, so the stereo balance
            // holds. A peak of 1.78 under a ceiling of 0.89 gives 0.5.
            if (a > ceiling) gain[f] = std::min(gain[f], ceiling / a);
        }
    const float release = 1.0f - std::exp(-1.0f / (0.040f * rate));
    const float attack = 1.0f - std::exp(-1.0f / (0.002f * rate));
    // The forward pass makes the gain climb back slowly after a peak; the backward pass below
    // makes it fall before one. Taking the minimum means neither pass can raise a gain above what
    // its peak allows.
    for (std::size_t f = 1; f < frames; ++f) gain[f] = std::min(gain[f], gain[f - 1] + (1.0f - gain[f - 1]) * release);
    for (std::size_t f = frames - 1; f-- > 0;) gain[f] = std::min(gain[f], gain[f + 1] + (1.0f - gain[f + 1]) * attack);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            float& v = s[f * channels + c];
            // The gain already brings peaks down to the ceiling; the clamp catches what float
            // rounding leaves over.
            v = std::clamp(v * gain[f], -ceiling, ceiling);
        }
}

}  // namespace

void matchLoudness(std::vector<float>& samples, int rate, double targetLufs, int channels, float ceiling) {
    // Eight rounds bound the work: a clip whose peaks keep being limited may end short of its
    // target.
    for (int round = 0; round < 8; ++round) {
        double now = measureLoudness(samples, rate, channels);
        if (!std::isfinite(now) || now < -70.0) return;  // silence stays silence
        double db = targetLufs - now;
        if (std::abs(db) < 0.05) return;
        // Decibels to an amplitude factor: from -22 to -16 LUFS is +6 dB, about 1.995 times.
        auto g = static_cast<float>(std::pow(10.0, db / 20.0));
        for (float& v : samples) v *= g;
        limit(samples, rate, channels, ceiling);
    }
}

}  // namespace cl::sfx
