#pragma once
// One pixel of the back buffer, as a window test reads its picture back.
#include <epoxy/gl.h>

namespace cl::test {

struct Pixel {
    int r, g, b;
};

// X and Y in GL's window coordinates: rows count from the bottom.
inline Pixel readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

}  // namespace cl::test
