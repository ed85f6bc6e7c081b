#include "Synth.h"

#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

namespace cl::sfx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = kSampleRate;

// A small fixed noise source, so every run makes the same bytes.
struct Noise {
    std::uint32_t state = 0x1234567u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f); }

// Attack / decay envelope: rises over `attack` seconds, falls exponentially with `decay`.
double env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void addTone(std::vector<float>& out, double start, double length, double freq, double amp, double attack,
             double decay, int harmonics = 1) {
    auto from = static_cast<std::size_t>(start * kRate);
    auto n = static_cast<std::size_t>(length * kRate);
    if (out.size() < from + n) out.resize(from + n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(2 * kPi * freq * h * t) / h;
        out[from + i] += static_cast<float>(amp * env(t, attack, decay) * v);
    }
}

// Low-pass filtered noise shaped by an envelope: hiss, static, rumble.
void addNoise(std::vector<float>& out, double start, double length, double amp, double smooth, double attack,
              double decay, Noise& noise) {
    auto from = static_cast<std::size_t>(start * kRate);
    auto n = static_cast<std::size_t>(length * kRate);
    if (out.size() < from + n) out.resize(from + n, 0.0f);
    double lp = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        lp += (noise.next() - lp) * smooth;
        out[from + i] += static_cast<float>(amp * env(t, attack, decay) * lp);
    }
}

// A two-note horn: square-ish waves, a short attack, held, then released.
std::vector<float> horn(double f1, double f2, double length) {
    std::vector<float> out = silence(length);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double a = std::min(1.0, t / 0.03) * std::min(1.0, (length - t) / 0.08);
        double v = 0.0;
        for (double f : {f1, f2})
            for (int h = 1; h <= 7; h += 2) v += std::sin(2 * kPi * f * h * t) / h;
        out[i] = static_cast<float>(a * v);
    }
    return out;
}

// A rumbling engine: a low fundamental with its harmonics, its loudness throbbing with the firing.
std::vector<float> engine(double seconds, double f0From, double f0To, Noise& noise) {
    std::vector<float> out = silence(seconds);
    double phase = 0.0, lp = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f0 = f0From + (f0To - f0From) * (t / seconds);
        phase += 2 * kPi * f0 / kRate;
        double v = 0.0;
        for (int h = 1; h <= 6; ++h) v += std::sin(phase * h) * (1.0 / h);
        lp += (noise.next() - lp) * 0.05;
        double throb = 0.75 + 0.25 * std::sin(phase * 0.5);
        out[i] = static_cast<float>((v * 0.8 + lp * 0.6) * throb);
    }
    return out;
}

// Ends fade over 5 ms: no click when a clip starts or stops.
void fadeEnds(std::vector<float>& s) {
    std::size_t fade = std::min<std::size_t>(s.size() / 2, static_cast<std::size_t>(0.005 * kRate));
    for (std::size_t i = 0; i < fade; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(fade);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

// Makes a loop of `length` seconds from a longer take: what runs past the end is faded into the
// start, so the seam is a crossfade and not a step.
std::vector<float> closeLoop(std::vector<float> take, double length) {
    auto n = static_cast<std::size_t>(length * kRate);
    std::size_t tail = take.size() > n ? take.size() - n : 0;
    for (std::size_t i = 0; i < tail; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(tail);
        take[i] = take[i] * k + take[n + i] * (1.0f - k);
    }
    take.resize(n);
    return take;
}

// Adds v(t) for t in [0, length) from `at` seconds on, wrapping round the end of a loop.
template <class F>
void addWrapped(std::vector<float>& out, double at, double length, F v) {
    auto from = static_cast<std::size_t>(at * kRate);
    auto n = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < n; ++i) out[(from + i) % out.size()] += static_cast<float>(v(double(i) / kRate));
}

// Wind that gusts (low-passed noise, its level swelling slowly) and birds calling now and then:
// bursts of quick rising and falling whistles.
std::vector<float> countryAmbience(double seconds, Noise& noise) {
    std::vector<float> take = silence(seconds + 0.8);
    double lp = 0.0, lp2 = 0.0;
    for (std::size_t i = 0; i < take.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        lp += (noise.next() - lp) * 0.03;
        lp2 += (lp - lp2) * 0.2;
        double gust = 0.55 + 0.3 * std::sin(2 * kPi * t / 5.3) + 0.15 * std::sin(2 * kPi * t / 2.1 + 1.0);
        take[i] = static_cast<float>(lp2 * gust * 2.5);
    }
    std::vector<float> s = closeLoop(std::move(take), seconds);
    std::uint32_t dice = 0x5eed;
    auto roll = [&dice] {
        dice = dice * 1664525u + 1013904223u;
        return static_cast<double>(dice >> 8) / 16777216.0;
    };
    for (double at = 0.3; at < seconds; at += 0.9 + 1.6 * roll()) {
        int calls = 2 + static_cast<int>(roll() * 4);
        double base = 2600 + 1600 * roll();
        double len = 0.05 + 0.07 * roll();
        double amp = 0.12 + 0.12 * roll();
        for (int k = 0; k < calls; ++k) {
            double sweep = (k % 2 ? -1 : 1) * (500 + 700 * roll());
            addWrapped(s, at + k * (len + 0.03), len, [=, phase = 0.0](double t) mutable {
                phase += 2 * kPi * (base + sweep * t / len) / kRate;
                double e = std::sin(kPi * t / len);
                return amp * e * e * std::sin(phase);
            });
        }
    }
    return s;
}

// A town heard from inside a bus: a low rumble of traffic, and now and then a car passing by.
std::vector<float> townAmbience(double seconds, Noise& noise) {
    std::vector<float> take = silence(seconds + 0.8);
    double lp = 0.0, lp2 = 0.0;
    for (std::size_t i = 0; i < take.size(); ++i) {
        lp += (noise.next() - lp) * 0.02;
        lp2 += (lp - lp2) * 0.05;
        double t = static_cast<double>(i) / kRate;
        double hum = 0.08 * std::sin(2 * kPi * 48 * t) + 0.05 * std::sin(2 * kPi * 96 * t + 0.5);
        take[i] = static_cast<float>(lp2 * 6.0 + hum);
    }
    std::vector<float> s = closeLoop(std::move(take), seconds);
    const double passes[][3] = {{0.5, 3.2, 0.5}, {3.9, 2.6, 0.35}, {6.4, 3.6, 0.6}, {9.6, 2.8, 0.4}};
    for (const auto& p : passes) {
        double len = p[1], amp = p[2];
        double l = 0.0;
        Noise own{static_cast<std::uint32_t>(p[0] * 1000) + 7u};
        addWrapped(s, p[0], len, [=, &l](double t) mutable {
            // Brighter as it comes close, duller as it goes.
            double near = std::sin(kPi * t / len);
            l += (own.next() - l) * (0.03 + 0.12 * near * near);
            return amp * near * near * l;
        });
    }
    return s;
}

}  // namespace

std::vector<Clip> makeAllClips() {
    Noise noise;
    std::vector<Clip> clips;
    auto add = [&](std::string name, std::vector<float> s) {
        fadeEnds(s);
        matchLoudness(s, kRate, targetLoudness(kindOfClip(name)));
        clips.push_back({std::move(name), std::move(s)});
    };
    // A loop: no fade at its ends, which meet each other.
    auto addLoop = [&](std::string name, std::vector<float> s) {
        matchLoudness(s, kRate, targetLoudness(kindOfClip(name)));
        clips.push_back({std::move(name), std::move(s)});
    };

    {  // click: a short tick
        std::vector<float> s = silence(0.06);
        addTone(s, 0, 0.06, 1800, 1.0, 0.001, 0.012, 3);
        addNoise(s, 0, 0.02, 0.6, 0.5, 0.001, 0.005, noise);
        add("click", s);
    }
    {  // door: the air hiss of a bus door and the thump at its end
        std::vector<float> s = silence(1.4);
        addNoise(s, 0.0, 1.2, 1.0, 0.35, 0.05, 0.45, noise);
        addTone(s, 1.05, 0.3, 70, 1.2, 0.005, 0.08, 4);
        add("door", s);
    }
    {  // checkpoint: a bright two-note chime
        std::vector<float> s = silence(0.9);
        addTone(s, 0.0, 0.9, 880, 0.8, 0.005, 0.35, 2);
        addTone(s, 0.12, 0.78, 1318.5, 0.7, 0.005, 0.35, 2);
        add("checkpoint", s);
    }
    {  // engine-start: the starter cranking, then the engine catching
        std::vector<float> s = silence(1.8);
        for (int k = 0; k < 6; ++k) addNoise(s, 0.02 + k * 0.11, 0.09, 0.9, 0.08, 0.01, 0.04, noise);
        std::vector<float> run = engine(1.1, 28, 42, noise);
        std::size_t at = static_cast<std::size_t>(0.7 * kRate);
        for (std::size_t i = 0; i < run.size() && at + i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            s[at + i] += run[i] * static_cast<float>(std::min(1.0, t / 0.15));
        }
        add("engine-start", s);
    }
    add("horn-1", horn(311, 392, 0.8));
    add("horn-2", horn(262, 330, 0.9));
    add("horn-3", horn(370, 466, 0.7));
    {  // gp-1: the three rising notes of a station announcement
        std::vector<float> s = silence(1.3);
        addTone(s, 0.0, 0.5, 659.3, 0.8, 0.01, 0.25, 2);
        addTone(s, 0.3, 0.5, 784.0, 0.8, 0.01, 0.25, 2);
        addTone(s, 0.6, 0.7, 1046.5, 0.8, 0.01, 0.3, 2);
        add("gp-1", s);
    }
    {  // gp-2: a two-note "ding dong"
        std::vector<float> s = silence(1.2);
        addTone(s, 0.0, 0.7, 740.0, 0.9, 0.005, 0.35, 3);
        addTone(s, 0.4, 0.8, 587.3, 0.9, 0.005, 0.4, 3);
        add("gp-2", s);
    }
    {  // level-complete: a rising fanfare
        std::vector<float> s = silence(1.8);
        const double notes[] = {523.3, 659.3, 784.0, 1046.5};
        for (int k = 0; k < 4; ++k) addTone(s, k * 0.14, 0.6 + (k == 3 ? 0.8 : 0.0), notes[k], 0.7, 0.01, k == 3 ? 0.5 : 0.18, 4);
        add("level-complete", s);
    }
    {  // level-failed: a falling line
        std::vector<float> s = silence(1.5);
        const double notes[] = {392.0, 349.2, 311.1, 246.9};
        for (int k = 0; k < 4; ++k) addTone(s, k * 0.22, 0.6, notes[k], 0.7, 0.01, k == 3 ? 0.45 : 0.2, 3);
        add("level-failed", s);
    }
    {  // animal: a low moo with a slow vibrato
        std::vector<float> s = silence(1.4);
        double phase = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            double f = 120 + 25 * std::sin(t * 2.0) - 20 * t;
            phase += 2 * kPi * f / kRate;
            double v = 0.0;
            for (int h = 1; h <= 10; ++h) v += std::sin(phase * h) / h * (h == 3 || h == 4 ? 1.8 : 1.0);
            s[i] = static_cast<float>(v * std::min(1.0, t / 0.15) * std::min(1.0, (1.4 - t) / 0.3));
        }
        add("animal", s);
    }
    {  // radio-noise: static between stations
        std::vector<float> s = silence(1.0);
        addNoise(s, 0, 1.0, 1.0, 0.9, 0.02, 10.0, noise);
        addTone(s, 0, 1.0, 50, 0.15, 0.02, 10.0, 1);
        add("radio-noise", s);
    }
    {  // engine-idle: a steady rumble that loops without a seam (a whole number of cycles)
        addLoop("engine-idle", closeLoop(engine(2.1, 30, 30, noise), 2.0));
    }
    {  // indicator-tick / -tock: the relay clicking in and out
        std::vector<float> tick = silence(0.05), tock = silence(0.05);
        addTone(tick, 0, 0.05, 2600, 0.5, 0.0005, 0.006, 3);
        addNoise(tick, 0, 0.03, 0.8, 0.6, 0.0005, 0.004, noise);
        addTone(tock, 0, 0.05, 1700, 0.5, 0.0005, 0.007, 3);
        addNoise(tock, 0, 0.03, 0.6, 0.45, 0.0005, 0.005, noise);
        add("indicator-tick", tick);
        add("indicator-tock", tock);
    }
    {  // brake-release: the short hard blast of air as the brakes let go at a stop
        std::vector<float> s = silence(0.9);
        addNoise(s, 0.0, 0.9, 1.0, 0.7, 0.004, 0.16, noise);
        addNoise(s, 0.0, 0.5, 0.5, 0.15, 0.01, 0.12, noise);
        add("brake-release", s);
    }
    addLoop("ambience-country", countryAmbience(12.0, noise));
    addLoop("ambience-town", townAmbience(12.0, noise));
    return clips;
}

std::string encodeWav(const std::vector<float>& samples, int rate) {
    std::string data;
    data.reserve(samples.size() * 2);
    for (float v : samples) {
        auto s = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        char b[2];
        std::memcpy(b, &s, 2);  // little-endian, as WAV wants (and as this machine is)
        data.append(b, 2);
    }
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(static_cast<std::uint32_t>(rate)) + u32(static_cast<std::uint32_t>(rate) * 2) + u16(2) + u16(16) + "data" +
           u32(static_cast<std::uint32_t>(data.size())) + data;
}

bool writeAllClips(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const Clip& c : makeAllClips()) {
        std::ofstream out(dir / (c.name + ".wav"), std::ios::binary | std::ios::trunc);
        std::string bytes = encodeWav(c.samples, c.rate);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::cerr << "coachline-sfx: cannot write " << (dir / (c.name + ".wav")).string() << '\n';
            return false;
        }
    }
    return true;
}

}  // namespace cl::sfx
