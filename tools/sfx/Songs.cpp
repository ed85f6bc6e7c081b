// The bus radio's songs: four short pieces in different styles, each an exact number of bars so
// that it loops without a seam (a note that rings past the end carries on at the start). Made at
// half the effects' sample rate: a radio in a bus sounds like one, and the files stay small.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Synth.h"

namespace cl::sfx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = kSongSampleRate;

double midiHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Deterministic choices, so every run writes the same bytes.
struct Dice {
    std::uint32_t s;
    std::uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

class Track {
public:
    Track(double bpm, int bars) : beat_(60.0 / bpm), out_(static_cast<std::size_t>(bars * 4 * beat_ * kRate), 0.0f) {}
    double beat() const { return beat_; }
    std::vector<float>& samples() { return out_; }

    // Adds v(t) for t in [0, length) from `at` seconds on, wrapping round the end of the loop.
    template <class F>
    void add(double at, double length, F v) {
        auto from = static_cast<std::size_t>(at * kRate);
        auto n = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < n; ++i) out_[(from + i) % out_.size()] += static_cast<float>(v(double(i) / kRate));
    }

    // A plucked string: bright at first, the upper harmonics dying away sooner.
    void pluck(double at, double len, int note, double amp) {
        double f = midiHz(note);
        add(at, len + 0.6, [=](double t) {
            double v = 0;
            for (int h = 1; h <= 6 && f * h < kRate * 0.45; ++h) v += std::sin(2 * kPi * f * h * t) / h * std::exp(-t * (2.5 + h * 1.5));
            return amp * v * std::min(1.0, t / 0.003);
        });
    }
    // A soft electric piano with a slow tremolo.
    void keys(double at, double len, int note, double amp) {
        double f = midiHz(note);
        add(at, len + 0.4, [=](double t) {
            double env = std::min(1.0, t / 0.01) * std::exp(-t * 1.2) * (t > len ? std::exp(-(t - len) * 8) : 1.0);
            double v = std::sin(2 * kPi * f * t) + 0.35 * std::sin(4 * kPi * f * t) * std::exp(-t * 4);
            return amp * env * v * (0.85 + 0.15 * std::sin(2 * kPi * 5.0 * t));
        });
    }
    // A square-ish lead, band-limited to what the sample rate carries.
    void lead(double at, double len, int note, double amp) {
        double f = midiHz(note);
        add(at, len + 0.08, [=](double t) {
            double env = std::min(1.0, t / 0.01) * (t > len ? std::max(0.0, 1.0 - (t - len) / 0.08) : 1.0) * (0.7 + 0.3 * std::exp(-t * 6));
            double v = 0;
            for (int h = 1; h <= 9 && f * h < kRate * 0.45; h += 2) v += std::sin(2 * kPi * f * h * t) / h;
            return amp * env * v;
        });
    }
    void bass(double at, double len, int note, double amp) {
        double f = midiHz(note);
        add(at, len + 0.05, [=](double t) {
            double env = std::min(1.0, t / 0.005) * std::exp(-t * 2.0) * (t > len ? std::max(0.0, 1.0 - (t - len) / 0.05) : 1.0);
            return amp * env * (std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t) + 0.15 * std::sin(6 * kPi * f * t));
        });
    }
    // Root and fifth through a soft clip: a rock guitar, roughly.
    void power(double at, double len, int note, double amp) {
        double f1 = midiHz(note), f2 = midiHz(note + 7);
        add(at, len + 0.05, [=](double t) {
            double v = 0;
            for (int h = 1; h <= 6; ++h) {
                if (f2 * h < kRate * 0.45) v += (std::sin(2 * kPi * f1 * h * t) + std::sin(2 * kPi * f2 * h * t)) / h;
            }
            double env = std::min(1.0, t / 0.004) * (t > len ? std::max(0.0, 1.0 - (t - len) / 0.05) : 1.0);
            return amp * env * std::tanh(2.2 * v) * 0.6;
        });
    }
    void kick(double at, double amp) {
        add(at, 0.25, [=, phase = 0.0](double t) mutable {
            phase += 2 * kPi * (45 + 90 * std::exp(-t * 30)) / kRate;
            return amp * std::sin(phase) * std::exp(-t * 14);
        });
    }
    void snare(double at, double amp, Dice& d) {
        add(at, 0.2, [=, &d](double t) {
            double n = (d.next() % 2001) / 1000.0 - 1.0;
            return amp * (0.7 * n * std::exp(-t * 22) + 0.4 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 30));
        });
    }
    void hat(double at, double amp, Dice& d) {
        add(at, 0.05, [=, &d, last = 0.0](double t) mutable {
            double n = (d.next() % 2001) / 1000.0 - 1.0;
            double hp = n - last;  // a crude high-pass: only the hiss
            last = n;
            return amp * 0.5 * hp * std::exp(-t * 90);
        });
    }

private:
    double beat_;
    std::vector<float> out_;
};

struct Chord {
    int root;                // MIDI note
    std::vector<int> tones;  // semitones above the root
};

// A tune over the chords: a four-bar phrase made once and played again over each return of the
// progression, with the third phrase of every four varied, so it has a shape a listener follows.
void melody(Track& tr, const std::vector<Chord>& chords, int bars, int octave, double amp, Dice& d,
            void (Track::*voice)(double, double, int, double)) {
    struct Note {
        double at, len;
        int degree;  // index into the chord's tones, octaves above beyond the end
    };
    auto phrase = [&] {
        std::vector<Note> p;
        const double rhythms[][4] = {{1, 1, 1, 1}, {1.5, 0.5, 1, 1}, {2, 1, 1, 0}, {0.5, 0.5, 1, 2}, {1, 0.5, 0.5, 2}};
        for (int b = 0; b < 4; ++b) {
            const double* r = rhythms[d.pick(5)];
            double t = b * 4.0;
            int deg = d.pick(4);
            for (int k = 0; k < 4 && r[k] > 0; ++k) {
                p.push_back({t, r[k] * 0.9, deg});
                t += r[k];
                deg = std::clamp(deg + d.pick(3) - 1, 0, 5);
            }
        }
        return p;
    };
    std::vector<Note> a = phrase(), b = phrase();
    for (int start = 0; start < bars; start += 4) {
        const std::vector<Note>& p = (start / 4) % 4 == 2 ? b : a;
        for (const Note& n : p) {
            int bar = start + static_cast<int>(n.at / 4.0);
            if (bar >= bars) break;
            const Chord& c = chords[static_cast<std::size_t>(bar) % chords.size()];
            int size = static_cast<int>(c.tones.size());
            int note = c.root + 12 * octave + c.tones[static_cast<std::size_t>(n.degree % size)] + 12 * (n.degree / size);
            (tr.*voice)((start * 4 + n.at) * tr.beat(), n.len * tr.beat(), note, amp);
        }
    }
}

std::vector<float> finish(Track& tr) {
    std::vector<float> s = std::move(tr.samples());
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0.0f)
        for (float& v : s) v *= 0.89f / m;
    return s;
}

// Country road: a strummed major progression, a walking bass, brushes.
std::vector<float> countryRoad() {
    Dice d{11};
    const int bars = 14;
    Track tr(100, bars);
    std::vector<Chord> ch = {{55, {0, 4, 7}}, {48, {0, 4, 7}}, {50, {0, 4, 7}}, {55, {0, 4, 7}}};  // G C D G
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = ch[static_cast<std::size_t>(bar) % ch.size()];
        for (int beat = 0; beat < 4; ++beat) {
            double t = (bar * 4 + beat) * tr.beat();
            for (std::size_t k = 0; k < c.tones.size(); ++k) tr.pluck(t + k * 0.012, tr.beat(), c.root + 12 + c.tones[k], 0.12);
            tr.bass(t, tr.beat() * 0.8, c.root - 12 + (beat % 2 ? 7 : 0), 0.5);
            if (beat % 2) tr.snare(t, 0.18, d);
            tr.hat(t + tr.beat() / 2, 0.3, d);
        }
    }
    melody(tr, ch, bars, 1, 0.22, d, &Track::pluck);
    return finish(tr);
}

// Synth pop: minor chords, four on the floor, an arpeggio and a square lead.
std::vector<float> synthPop() {
    Dice d{23};
    const int bars = 16;
    Track tr(120, bars);
    std::vector<Chord> ch = {{57, {0, 3, 7}}, {53, {0, 4, 7}}, {48, {0, 4, 7}}, {55, {0, 4, 7}}};  // Am F C G
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = ch[static_cast<std::size_t>(bar) % ch.size()];
        for (int beat = 0; beat < 4; ++beat) {
            double t = (bar * 4 + beat) * tr.beat();
            tr.kick(t, 0.9);
            if (beat % 2) tr.snare(t, 0.35, d);
            tr.hat(t + tr.beat() / 2, 0.5, d);
            tr.bass(t, tr.beat() * 0.45, c.root - 12, 0.45);
            tr.bass(t + tr.beat() / 2, tr.beat() * 0.45, c.root - 12, 0.35);
            for (int k = 0; k < 2; ++k)
                tr.keys(t + k * tr.beat() / 2, tr.beat() / 2, c.root + 12 + c.tones[static_cast<std::size_t>((beat * 2 + k) % 3)], 0.12);
        }
    }
    melody(tr, ch, bars, 1, 0.16, d, &Track::lead);
    return finish(tr);
}

// Late-night lounge: seventh chords on a soft piano, a bass on the beat, a slow tune.
std::vector<float> lounge() {
    Dice d{37};
    const int bars = 12;
    Track tr(80, bars);
    std::vector<Chord> ch = {{55, {0, 3, 7, 10}}, {48, {0, 4, 7, 10}}, {53, {0, 4, 7, 11}}, {50, {0, 3, 7, 10}}};  // Gm7 C7 Fmaj7 Dm7
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = ch[static_cast<std::size_t>(bar) % ch.size()];
        double t0 = bar * 4 * tr.beat();
        for (std::size_t k = 0; k < c.tones.size(); ++k) {
            tr.keys(t0, tr.beat() * 1.8, c.root + c.tones[k], 0.1);
            tr.keys(t0 + tr.beat() * 2.66, tr.beat() * 1.2, c.root + c.tones[k], 0.07);
        }
        for (int beat = 0; beat < 4; ++beat) {
            double t = t0 + beat * tr.beat();
            tr.bass(t, tr.beat() * 0.9, c.root - 12 + c.tones[static_cast<std::size_t>(beat % c.tones.size())], 0.45);
            tr.hat(t, 0.25, d);
            tr.hat(t + tr.beat() * 0.66, 0.15, d);  // swung
        }
    }
    melody(tr, ch, bars, 1, 0.2, d, &Track::keys);
    return finish(tr);
}

// Highway rock: power chords in eighths, a driving bass, a backbeat.
std::vector<float> highwayRock() {
    Dice d{41};
    const int bars = 20;
    Track tr(140, bars);
    std::vector<Chord> ch = {{40, {0, 3, 7}}, {48, {0, 4, 7}}, {43, {0, 4, 7}}, {50, {0, 4, 7}}};  // Em C G D
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = ch[static_cast<std::size_t>(bar) % ch.size()];
        for (int eighth = 0; eighth < 8; ++eighth) {
            double t = (bar * 4 + eighth / 2.0) * tr.beat();
            tr.power(t, tr.beat() * 0.45, c.root + 12, 0.14);
            tr.bass(t, tr.beat() * 0.45, c.root - 12 + (c.root < 45 ? 12 : 0), 0.4);
            tr.hat(t, 0.3, d);
            if (eighth == 0 || eighth == 5) tr.kick(t, 0.9);
            if (eighth == 2 || eighth == 6) tr.snare(t, 0.45, d);
        }
    }
    melody(tr, ch, bars, 2, 0.15, d, &Track::lead);
    return finish(tr);
}

}  // namespace

std::vector<Clip> makeSongs() {
    return {{"radio-1", countryRoad(), kSongSampleRate},
            {"radio-2", synthPop(), kSongSampleRate},
            {"radio-3", lounge(), kSongSampleRate},
            {"radio-4", highwayRock(), kSongSampleRate}};
}

}  // namespace cl::sfx
