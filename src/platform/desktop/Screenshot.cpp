#include "platform/desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace cl {

namespace {

// Writes a PNG of RGBA rows, top row first, a row at a time as `rowAt` hands them over (so a
// picture need not be held whole), made quickly: light compression over one cheap filter.
// Screenshots are for looking at, not for keeping small. A file left half written is removed.
bool writePng(int width, int height, const std::filesystem::path& file, std::string& error,
              const std::function<const unsigned char*(int y)>& rowAt) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) {
        error = "out of memory for the PNG encoder";
        return false;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    spng_set_png_file(ctx.get(), out);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 2);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    int e = spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    for (int y = 0; !e && y < height; ++y) {
        e = spng_encode_row(ctx.get(), rowAt(y), row);
        if (e == SPNG_EOI && y == height - 1) e = 0;
    }
    ctx.reset();  // writes out what it holds
    const bool written = std::fclose(out) == 0;
    if (e || !written) {
        error = e ? std::string("cannot encode the PNG: ") + spng_strerror(e) : "cannot write " + file.string();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    return true;
}

}  // namespace

bool encodePng(const std::vector<unsigned char>& rgba, int width, int height, const std::filesystem::path& file,
               std::string& error) {
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < row * static_cast<std::size_t>(height)) {
        error = "not a picture of that size";
        return false;
    }
    return writePng(width, height, file, error,
                    [&](int y) { return rgba.data() + static_cast<std::size_t>(y) * row; });
}

bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to capture";
        return false;
    }
    // Read back a strip of rows at a time, from the top: GL's rows start at the bottom.
    constexpr int kStrip = 64;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> strip(row * kStrip);
    int stripTop = -1;  // the picture's row (from the top) the strip starts at
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    return writePng(width, height, file, error, [&](int y) {
        if (stripTop < 0 || y >= stripTop + kStrip) {
            stripTop = y;
            const int rows = std::min(kStrip, height - y);
            glReadPixels(0, height - y - rows, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
        }
        const int rows = std::min(kStrip, height - stripTop);
        return strip.data() + static_cast<std::size_t>(rows - 1 - (y - stripTop)) * row;
    });
}

}  // namespace cl
