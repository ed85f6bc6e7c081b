#pragma once
// The game's music written as notes: the menu theme and the radio's songs, each a loop of half a
// minute or more with a tune, chords, a bass line and drums on General MIDI instruments. Written
// out as Standard MIDI Files; coachline-music renders them through a sound font into Ogg.

#include <string>
#include <vector>

namespace cl::sfx {

constexpr int kDrumChannel = 9;  // General MIDI's percussion channel

// What a part of a song plays; every song has all four.
enum class Role { Melody, Chords, Bass, Drums };

struct Note {
    double beat;    // from the start of the song, in quarter notes
    double length;  // in quarter notes
    int note;       // MIDI note number (a drum's sound on the drum channel)
    int velocity;   // 1..127
};

struct Part {
    Role role;
    int channel;  // 0..15
    int program;  // General MIDI program, 0..127 (unused on the drum channel)
    int volume;   // channel volume, 0..127
    int pan;      // 0 left .. 64 centre .. 127 right
    std::vector<Note> notes;
};

struct Song {
    std::string name;  // the clip it becomes: content/audio/NAME.ogg
    double bpm;
    int bars;          // of four beats; the loop comes round after the last
    std::vector<Part> parts;
    double seconds() const { return bars * 4 * 60.0 / bpm; }
};

// The menu theme ("music-menu") and the radio's songs ("radio-1" ...), the same on every run.
std::vector<Song> composeSongs();

// A Standard MIDI File (format 1: a tempo track, then one track per part), ending at the loop point.
std::string encodeMidi(const Song& song);

}  // namespace cl::sfx
