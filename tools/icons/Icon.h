#pragma once
// The game's icon: a coach on the road under a blue sky, drawn from shapes at any size.

#include <vector>

namespace cl::icons {

// The sizes the desktop's icon theme gets, in pixels.
inline constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// SIZE×SIZE RGBA pixels (straight alpha), top row first. Edges are anti-aliased from the shapes'
// distances, so every size is drawn for itself rather than scaled down from a big one.
std::vector<unsigned char> drawIcon(int size);

}  // namespace cl::icons
