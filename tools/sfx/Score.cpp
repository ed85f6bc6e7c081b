// The songs themselves. Each is a chord progression played round a few times, a bass line and a
// drum pattern under it, and a tune made of two four-bar phrases: the first comes back over each
// return of the progression, the second answers it once in every four, so the ear has a shape to
// follow. The choices are made by fixed dice, so every run writes the same notes.
#include "Score.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace cl::sfx {
namespace {

struct Dice {
    std::uint32_t s;
    std::uint32_t next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int pick(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
};

struct Chord {
    int root;                // MIDI note of the root, near middle C
    std::vector<int> tones;  // semitones above the root
};

// General MIDI drum sounds.
enum Drum { Kick = 36, SideStick = 37, Snare = 38, Clap = 39, ClosedHat = 42, OpenHat = 46, Crash = 49, Ride = 51, Tambourine = 54 };

const Chord& chordAt(const std::vector<Chord>& prog, int bar) { return prog[static_cast<std::size_t>(bar) % prog.size()]; }

// Chord tones from `low` upwards, as many as the chord has.
std::vector<int> voicing(const Chord& c, int low) {
    std::vector<int> out;
    for (int t : c.tones) {
        int n = c.root + t;
        while (n < low) n += 12;
        while (n >= low + 12) n -= 12;
        out.push_back(n);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The chords on a rhythm: each (beat in the bar, length) strikes the whole chord, a guitar's
// strum spread over a few milliseconds.
void comp(Part& p, const std::vector<Chord>& prog, int bars, int low, const std::vector<std::pair<double, double>>& rhythm,
          int velocity, double strum = 0.0) {
    for (int bar = 0; bar < bars; ++bar) {
        std::vector<int> v = voicing(chordAt(prog, bar), low);
        for (auto [at, len] : rhythm)
            for (std::size_t k = 0; k < v.size(); ++k)
                p.notes.push_back({bar * 4 + at + strum * static_cast<double>(k), len, v[k], velocity - 4 * int(k % 2)});
    }
}

// A bass line: per bar, (beat, length, interval above the root) and the octave it sits in.
void bassLine(Part& p, const std::vector<Chord>& prog, int bars, int octaveShift,
              const std::vector<std::tuple<double, double, int>>& figure, int velocity) {
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& c = chordAt(prog, bar);
        for (auto [at, len, interval] : figure)
            p.notes.push_back({bar * 4 + at, len, c.root + 12 * octaveShift + interval, velocity});
    }
}

// A drum pattern of one bar, played in every bar, with a crash at the start of each phrase and a
// fill of snares in the last beat before it.
void drums(Part& p, int bars, const std::vector<std::tuple<double, int, int>>& pattern, bool fills = true) {
    for (int bar = 0; bar < bars; ++bar) {
        bool fill = fills && bar % 4 == 3;
        for (auto [at, drum, vel] : pattern) {
            if (fill && at >= 3.0) continue;
            p.notes.push_back({bar * 4 + at, 0.25, drum, vel});
        }
        if (fill)
            for (int k = 0; k < 4; ++k) p.notes.push_back({bar * 4 + 3.0 + k * 0.25, 0.25, Snare, 70 + 12 * k});
        if (bar % 4 == 0 && bar > 0) p.notes.push_back({bar * 4.0, 1.0, Crash, 92});
    }
}

// The tune: notes of the key's scale, landing on a chord tone at each bar's first note and
// stepping through the scale between. `scale` holds the key's semitones above `tonic`.
void melody(Part& p, const std::vector<Chord>& prog, int bars, int tonic, const std::vector<int>& scale, int low,
            int velocity, Dice& d) {
    const std::vector<std::vector<double>> rhythms = {{1, 1, 1, 1},       {1.5, 0.5, 1, 1}, {2, 1, 1},
                                                      {0.5, 0.5, 1, 2},   {1, 0.5, 0.5, 2}, {1.5, 1.5, 1},
                                                      {0.5, 0.5, 0.5, 0.5, 2}};
    auto pitchOf = [&](int step) {  // a scale step counted from `low`'s octave of the tonic
        int octave = step >= 0 ? step / int(scale.size()) : -((-step + int(scale.size()) - 1) / int(scale.size()));
        int idx = step - octave * int(scale.size());
        return tonic + 12 * octave + scale[static_cast<std::size_t>(idx)];
    };
    while (tonic < low) tonic += 12;
    auto nearestChordStep = [&](int step, const Chord& c) {
        for (int dist = 0; dist < 8; ++dist)
            for (int s : {step - dist, step + dist}) {
                int pc = ((pitchOf(s) - c.root) % 12 + 12) % 12;
                if (std::find(c.tones.begin(), c.tones.end(), pc) != c.tones.end()) return s;
            }
        return step;
    };
    struct Planned {
        double at, len;
        int moveBy;  // steps from the note before (on a bar's first note: a lean towards a chord tone)
    };
    auto phrase = [&] {
        std::vector<Planned> out;
        for (int b = 0; b < 4; ++b) {
            const auto& r = rhythms[static_cast<std::size_t>(d.pick(static_cast<int>(rhythms.size())))];
            double t = b * 4.0;
            for (std::size_t k = 0; k < r.size(); ++k) {
                int move = d.pick(5) - 2;
                if (b == 3 && k + 1 == r.size()) move = 99;  // a phrase ends on the chord's root
                out.push_back({t, r[k] * 0.92, move});
                t += r[k];
            }
        }
        return out;
    };
    std::vector<Planned> a = phrase(), answer = phrase();
    int step = static_cast<int>(scale.size()) + 2;  // start near the middle of the range
    for (int start = 0; start < bars; start += 4) {
        const std::vector<Planned>& ph = (start / 4) % 4 == 2 ? answer : a;
        for (const Planned& n : ph) {
            int bar = start + static_cast<int>(n.at / 4.0);
            if (bar >= bars) break;
            const Chord& c = chordAt(prog, bar);
            if (n.moveBy == 99) {
                step = nearestChordStep(step, Chord{c.root, {0}});
            } else {
                step = std::clamp(step + n.moveBy, 0, 2 * static_cast<int>(scale.size()));
                if (std::fmod(n.at, 4.0) == 0.0 || n.len >= 1.8) step = nearestChordStep(step, c);
            }
            int accent = std::fmod(n.at, 2.0) == 0.0 ? 8 : 0;
            p.notes.push_back({start * 4 + n.at, n.len, pitchOf(step), velocity + accent});
        }
    }
}

const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};

Part part(Role role, int channel, int program, int volume, int pan) { return Part{role, channel, program, volume, pan, {}}; }

// The menu: a bright, easy theme in C, piano and strings, a trumpet on the tune.
Song menuTheme() {
    Song s{"music-menu", 112, 16, {}};
    Dice d{5};
    std::vector<Chord> prog = {{48, {0, 4, 7}}, {55, {0, 4, 7}}, {57, {0, 3, 7}}, {53, {0, 4, 7}},
                               {48, {0, 4, 7}}, {55, {0, 4, 7}}, {53, {0, 4, 7}}, {55, {0, 4, 7, 10}}};  // C G Am F C G F G7
    Part mel = part(Role::Melody, 0, 56, 92, 70), keys = part(Role::Chords, 1, 0, 96, 50),
         pad = part(Role::Chords, 3, 48, 70, 84), bass = part(Role::Bass, 2, 33, 104, 64), kit = part(Role::Drums, kDrumChannel, 0, 96, 64);
    comp(keys, prog, s.bars, 60, {{0, 0.9}, {1.5, 0.4}, {2, 0.9}, {3.5, 0.4}}, 72);
    comp(pad, prog, s.bars, 55, {{0, 3.9}}, 52);
    bassLine(bass, prog, s.bars, -1, {{0, 1.4, 0}, {1.5, 0.5, 7}, {2, 1.0, 12}, {3, 0.9, 7}}, 92);
    drums(kit, s.bars, {{0, Kick, 100}, {2, Kick, 90}, {2.5, Kick, 70}, {1, Snare, 90}, {3, Snare, 92},
                        {0, ClosedHat, 70}, {0.5, ClosedHat, 55}, {1, ClosedHat, 70}, {1.5, ClosedHat, 55},
                        {2, ClosedHat, 70}, {2.5, ClosedHat, 55}, {3, ClosedHat, 70}, {3.5, OpenHat, 60}});
    melody(mel, prog, s.bars, 60, kMajor, 67, 88, d);
    s.parts = {mel, keys, pad, bass, kit};
    return s;
}

// Country road: strummed steel guitar, a fiddle on the tune, a bass on root and fifth, brushes.
Song countryRoad() {
    Song s{"radio-1", 100, 16, {}};
    Dice d{11};
    std::vector<Chord> prog = {{55, {0, 4, 7}}, {48, {0, 4, 7}}, {50, {0, 4, 7}}, {55, {0, 4, 7}}};  // G C D G
    Part mel = part(Role::Melody, 0, 40, 90, 76), gtr = part(Role::Chords, 1, 25, 100, 44),
         bass = part(Role::Bass, 2, 32, 104, 64), kit = part(Role::Drums, kDrumChannel, 0, 90, 64);
    comp(gtr, prog, s.bars, 55, {{0, 0.9}, {1, 0.45}, {1.5, 0.45}, {2, 0.9}, {3, 0.45}, {3.5, 0.45}}, 74, 0.02);
    bassLine(bass, prog, s.bars, -1, {{0, 0.9, 0}, {1, 0.9, 7}, {2, 0.9, 12}, {3, 0.9, 7}}, 90);
    drums(kit, s.bars, {{0, Kick, 90}, {2, Kick, 84}, {1, SideStick, 84}, {3, SideStick, 86},
                        {0.5, Tambourine, 50}, {1.5, Tambourine, 55}, {2.5, Tambourine, 50}, {3.5, Tambourine, 55}});
    melody(mel, prog, s.bars, 55, kMajor, 67, 86, d);
    s.parts = {mel, gtr, bass, kit};
    return s;
}

// Synth pop: minor chords on a pad, an arpeggio, four on the floor and a square lead.
Song synthPop() {
    Song s{"radio-2", 120, 20, {}};
    Dice d{23};
    std::vector<Chord> prog = {{57, {0, 3, 7}}, {53, {0, 4, 7}}, {48, {0, 4, 7}}, {55, {0, 4, 7}}};  // Am F C G
    Part mel = part(Role::Melody, 0, 80, 84, 64), pad = part(Role::Chords, 1, 89, 84, 40),
         arp = part(Role::Chords, 3, 81, 64, 96), bass = part(Role::Bass, 2, 38, 100, 64), kit = part(Role::Drums, kDrumChannel, 0, 96, 64);
    comp(pad, prog, s.bars, 57, {{0, 3.95}}, 64);
    for (int bar = 0; bar < s.bars; ++bar) {
        std::vector<int> v = voicing(chordAt(prog, bar), 69);
        for (int k = 0; k < 8; ++k) arp.notes.push_back({bar * 4 + k * 0.5, 0.4, v[static_cast<std::size_t>(k % 3)] + (k >= 6 ? 12 : 0), 70});
    }
    bassLine(bass, prog, s.bars, -1, {{0, 0.45, 0}, {0.5, 0.45, 0}, {1, 0.45, 12}, {1.5, 0.45, 0}, {2, 0.45, 0},
                                      {2.5, 0.45, 12}, {3, 0.45, 0}, {3.5, 0.45, 7}}, 96);
    drums(kit, s.bars, {{0, Kick, 110}, {1, Kick, 110}, {2, Kick, 110}, {3, Kick, 110}, {1, Clap, 96}, {3, Clap, 98},
                        {0.5, ClosedHat, 72}, {1.5, ClosedHat, 72}, {2.5, ClosedHat, 72}, {3.5, OpenHat, 66}});
    melody(mel, prog, s.bars, 57, kMinor, 69, 84, d);
    s.parts = {mel, pad, arp, bass, kit};
    return s;
}

// Late-night lounge: seventh chords on an electric piano, a walking bass, the ride, a vibraphone.
Song lounge() {
    Song s{"radio-3", 84, 12, {}};
    Dice d{37};
    std::vector<Chord> prog = {{55, {0, 3, 7, 10}}, {48, {0, 4, 7, 10}}, {53, {0, 4, 7, 11}}, {50, {0, 3, 7, 10}}};  // Gm7 C7 Fmaj7 Dm7
    Part mel = part(Role::Melody, 0, 11, 96, 80), ep = part(Role::Chords, 1, 4, 100, 48),
         bass = part(Role::Bass, 2, 32, 108, 64), kit = part(Role::Drums, kDrumChannel, 0, 84, 64);
    comp(ep, prog, s.bars, 55, {{0, 1.6}, {2.66, 1.2}}, 66);
    for (int bar = 0; bar < s.bars; ++bar) {  // a walk: root, chord tones, a step into the next root
        const Chord& c = chordAt(prog, bar);
        int next = chordAt(prog, bar + 1).root - 12;
        int notes[4] = {c.root - 12, c.root - 12 + c.tones[1], c.root - 12 + c.tones[2], next + (next > c.root - 12 ? -1 : 1)};
        for (int k = 0; k < 4; ++k) bass.notes.push_back({bar * 4.0 + k, 0.9, notes[k], 92 - 6 * (k % 2)});
    }
    drums(kit, s.bars, {{0, Ride, 76}, {1, Ride, 70}, {1.66, Ride, 56}, {2, Ride, 76}, {3, Ride, 70}, {3.66, Ride, 56},
                        {1, SideStick, 60}, {3, SideStick, 64}, {0, Kick, 64}, {2.66, Kick, 54}}, false);
    melody(mel, prog, s.bars, 53, kDorian, 67, 82, d);
    s.parts = {mel, ep, bass, kit};
    return s;
}

// Highway rock: power chords in eighths on a driven guitar, a picked bass, a backbeat, a lead.
Song highwayRock() {
    Song s{"radio-4", 140, 20, {}};
    Dice d{41};
    std::vector<Chord> prog = {{40, {0, 3, 7}}, {48, {0, 4, 7}}, {43, {0, 4, 7}}, {50, {0, 4, 7}}};  // Em C G D
    Part mel = part(Role::Melody, 0, 30, 80, 72), gtr = part(Role::Chords, 1, 29, 86, 40),
         bass = part(Role::Bass, 2, 34, 104, 64), kit = part(Role::Drums, kDrumChannel, 0, 100, 64);
    for (int bar = 0; bar < s.bars; ++bar) {
        int root = chordAt(prog, bar).root;
        if (root < 40) root += 12;
        for (int k = 0; k < 8; ++k)
            for (int iv : {0, 7, 12}) gtr.notes.push_back({bar * 4 + k * 0.5, 0.42, root + iv, k % 2 ? 80 : 92});
    }
    bassLine(bass, prog, s.bars, -1, {{0, 0.45, 0}, {0.5, 0.45, 0}, {1, 0.45, 0}, {1.5, 0.45, 0}, {2, 0.45, 0},
                                      {2.5, 0.45, 0}, {3, 0.45, 7}, {3.5, 0.45, 12}}, 98);
    drums(kit, s.bars, {{0, Kick, 112}, {1.5, Kick, 96}, {2.5, Kick, 104}, {1, Snare, 108}, {3, Snare, 110},
                        {0, ClosedHat, 80}, {0.5, ClosedHat, 66}, {1, ClosedHat, 80}, {1.5, ClosedHat, 66},
                        {2, ClosedHat, 80}, {2.5, ClosedHat, 66}, {3, ClosedHat, 80}, {3.5, ClosedHat, 66}});
    melody(mel, prog, s.bars, 52, kMinor, 64, 88, d);
    s.parts = {mel, gtr, bass, kit};
    return s;
}

// --- Standard MIDI File -------------------------------------------------------------------------

constexpr int kTicksPerBeat = 480;

void varLen(std::string& out, std::uint32_t v) {
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(v & 0x7f);
    while (v >>= 7) buf[n++] = static_cast<char>(0x80 | (v & 0x7f));
    while (n--) out.push_back(buf[n]);
}

std::string be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string chunk(const char* id, const std::string& body) { return std::string(id, 4) + be32(static_cast<std::uint32_t>(body.size())) + body; }

// Events at absolute ticks, written with their deltas; at one tick a note ends before one begins.
std::string track(std::multimap<std::pair<std::uint32_t, int>, std::string> events, std::uint32_t end) {
    std::string body;
    std::uint32_t now = 0;
    for (const auto& [key, bytes] : events) {
        varLen(body, key.first - now);
        now = key.first;
        body += bytes;
    }
    varLen(body, end - now);
    body += std::string("\xff\x2f\x00", 3);
    return chunk("MTrk", body);
}

}  // namespace

std::vector<Song> composeSongs() { return {menuTheme(), countryRoad(), synthPop(), lounge(), highwayRock()}; }

std::string encodeMidi(const Song& song) {
    const auto end = static_cast<std::uint32_t>(song.bars * 4 * kTicksPerBeat);
    std::string out = chunk("MThd", std::string("\x00\x01", 2) +
                                        std::string{0, static_cast<char>(song.parts.size() + 1)} +
                                        std::string{static_cast<char>(kTicksPerBeat >> 8), static_cast<char>(kTicksPerBeat & 0xff)});
    auto tempo = static_cast<std::uint32_t>(std::lround(60'000'000.0 / song.bpm));
    std::multimap<std::pair<std::uint32_t, int>, std::string> meta;
    meta.emplace(std::pair{0u, 0}, std::string("\xff\x51\x03", 3) + be32(tempo).substr(1));
    meta.emplace(std::pair{0u, 1}, std::string("\xff\x58\x04\x04\x02\x18\x08", 7));  // 4/4
    out += track(meta, end);
    for (const Part& p : song.parts) {
        std::multimap<std::pair<std::uint32_t, int>, std::string> ev;
        auto ch = static_cast<char>(p.channel & 0x0f);
        if (p.channel != kDrumChannel) ev.emplace(std::pair{0u, 0}, std::string{static_cast<char>(0xc0 | ch), static_cast<char>(p.program & 0x7f)});
        ev.emplace(std::pair{0u, 0}, std::string{static_cast<char>(0xb0 | ch), 7, static_cast<char>(p.volume & 0x7f)});
        ev.emplace(std::pair{0u, 0}, std::string{static_cast<char>(0xb0 | ch), 10, static_cast<char>(p.pan & 0x7f)});
        for (const Note& n : p.notes) {
            auto on = static_cast<std::uint32_t>(std::lround(n.beat * kTicksPerBeat));
            if (on >= end) continue;
            auto off = std::min(end, static_cast<std::uint32_t>(std::lround((n.beat + n.length) * kTicksPerBeat)));
            auto key = static_cast<char>(std::clamp(n.note, 0, 127));
            ev.emplace(std::pair{on, 2}, std::string{static_cast<char>(0x90 | ch), key, static_cast<char>(std::clamp(n.velocity, 1, 127))});
            ev.emplace(std::pair{off, 1}, std::string{static_cast<char>(0x80 | ch), key, 0});
        }
        out += track(std::move(ev), end);
    }
    return out;
}

}  // namespace cl::sfx
