// coachline-shrink IN.png OUT.png WIDTH: the picture scaled down to WIDTH pixels wide (the height
// keeps its shape), filtered in linear light so thin lines and text stay clean, written as an
// opaque RGB PNG at the strongest compression.
#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: coachline-shrink IN.png OUT.png WIDTH\n");
        return 2;
    }
    char* end = nullptr;
    long width = std::strtol(argv[3], &end, 10);
    if (!end || *end || width < 1 || width > 8192) {
        std::fprintf(stderr, "coachline-shrink: WIDTH must be 1 to 8192\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* in = stbi_load(argv[1], &w, &h, &n, 3);
    if (!in) {
        std::fprintf(stderr, "coachline-shrink: cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    int ow = static_cast<int>(width) < w ? static_cast<int>(width) : w;
    int oh = static_cast<int>((static_cast<long long>(h) * ow + w / 2) / w);
    if (oh < 1) oh = 1;
    std::vector<unsigned char> out(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh) * 3);
    bool ok = stbir_resize_uint8_srgb(in, w, h, 0, out.data(), ow, oh, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0) != 0;
    stbi_image_free(in);
    stbi_write_png_compression_level = 9;
    ok = ok && stbi_write_png(argv[2], ow, oh, 3, out.data(), ow * 3) != 0;
    if (!ok) {
        std::fprintf(stderr, "coachline-shrink: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
