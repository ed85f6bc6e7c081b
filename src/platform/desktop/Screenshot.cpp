/*
 * Captures the frame in GL's back buffer as a PNG file. saveScreenshot reads the pixels into
 * memory, flips them to top-first order and hands them to encodePng, which compresses the whole
 * image before it opens the file, so a failed encoding leaves an existing file untouched. The
 * capture has to come before the buffers are swapped, since the back buffer's contents are
 * undefined after that.
 */
#include "platform/desktop/Screenshot.h"

#include <epoxy/gl.h>
#include <spng.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace cl {

// A PNG of RGBA rows, top row first, made quickly: light compression over one cheap filter.
// Screenshots are for looking at, not for keeping small.
bool encodePng(const std::vector<unsigned char>& rgba, int width, int height, const std::filesystem::path& file,
               std::string& error) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    if (!ctx) {
        error = "out of memory for the PNG encoder";
        return false;
    }
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 2);
    spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx.get(), &ihdr);
    // The pixels are read in the header's own format, so the header must be set first and `rgba`
    // must hold width * height * 4 bytes.
    if (int e = spng_encode_image(ctx.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE)) {
        error = std::string("cannot encode the PNG: ") + spng_strerror(e);
        return false;
    }
    std::size_t size = 0;
    int e = 0;
    // The encoder gives up ownership of this buffer, so it is freed apart from the context.
    std::unique_ptr<void, void (*)(void*)> png(spng_get_png_buffer(ctx.get(), &size, &e), std::free);
    if (!png || e) {
        error = std::string("cannot encode the PNG: ") + spng_strerror(e);
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(png.get()), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so a full disk shows in the state tested next.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool saveScreenshot(int width, int height, const std::filesystem::path& file, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "nothing to capture";
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<std::size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; a PNG's at the top.
    std::vector<unsigned char> swap(row);
    // An odd height leaves the middle row in place: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int y = 0; y < height / 2; ++y) {
        unsigned char* a = pixels.data() + static_cast<std::size_t>(y) * row;
        unsigned char* b = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return encodePng(pixels, width, height, file, error);
}

}  // namespace cl
