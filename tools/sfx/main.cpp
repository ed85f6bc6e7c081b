// coachline-sfx DIR: writes every sound effect of the game into DIR (content/audio in the repo);
// the music is coachline-music's.
#include <iostream>

#include "Synth.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: coachline-sfx DIR\n";
        return 2;
    }
    return cl::sfx::writeAllClips(argv[1]) ? 0 : 1;
}
