#pragma once
// The game's surface textures, painted from noise and simple shapes. Every one tiles: its left
// edge meets its right and its top its bottom.
//
// A texture lightens or darkens the colour its material already has: 128 leaves the colour as it
// is, 255 doubles it. So a street keeps the grey a level designer picked, brick keeps each
// house's own red, and a picture drawn without textures looks the same on average.

#include <string>
#include <vector>

namespace cl::textures {

struct Texture {
    std::string name;  // the file is content/textures/NAME.png
    int size = 256;    // pixels a side
    std::vector<unsigned char> rgba;
};

// Every texture the tool makes, in a fixed order.
std::vector<std::string> names();

// One texture by name; an empty picture for a name not in names().
Texture paint(const std::string& name);

}  // namespace cl::textures
