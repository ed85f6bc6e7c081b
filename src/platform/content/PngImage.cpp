/*
 * Reads the whole file into memory and has libspng decode it, filling the caller's image only once
 * every step has succeeded, so a failure leaves it as it was.
 */
#include "platform/content/PngImage.h"

#include <spng.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace cl {

bool decodePng(const std::filesystem::path& file, RgbaImage& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        error = "cannot be read";
        return false;
    }
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx) {
        error = "no memory to decode it";
        return false;
    }
    // Set before the header is read; caps the pixel buffer at 8192 × 8192 × 4 bytes, 256 MiB.
    spng_set_image_limits(ctx.get(), 8192, 8192);
    spng_ihdr ihdr{};
    std::size_t length = 0;
    // The context reads from bytes without copying, so bytes must outlive it.
    int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    if (!e) e = spng_get_ihdr(ctx.get(), &ihdr);
    if (!e) e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length);
    if (e) {
        error = std::string("is not a PNG: ") + spng_strerror(e);
        return false;
    }
    std::vector<unsigned char> pixels(length);
    // SPNG_DECODE_TRNS turns a tRNS chunk into alpha; without it those pixels would come out
    // opaque.
    if ((e = spng_decode_image(ctx.get(), pixels.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))) {
        error = std::string("cannot be decoded: ") + spng_strerror(e);
        return false;
    }
    out.width = static_cast<int>(ihdr.width);
    out.height = static_cast<int>(ihdr.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace cl
