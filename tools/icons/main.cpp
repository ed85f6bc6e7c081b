// coachline-icons DIR: writes the game's icon at every size as DIR/NxN/apps/ID.png, the layout of
// an icon theme. coachline-icons --check DIR: exit 1, naming each file, when a committed icon is
// missing or differs from what this tool draws now.
#include <spng.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Icon.h"
#include "platform/desktop/Screenshot.h"

namespace {

// Both modes take their path from here, so --check looks exactly where a plain run writes.
std::filesystem::path iconFile(const std::filesystem::path& dir, int size) {
    std::string n = std::to_string(size);
    return dir / (n + "x" + n) / "apps" / (std::string(COACHLINE_APP_ID) + ".png");
}

// The RGBA pixels of a PNG file, or nothing (with the reason) when it cannot be read as SIZE×SIZE.
bool readPng(const std::filesystem::path& file, int size, std::vector<unsigned char>& rgba, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The iterators read the stream's buffer directly and leave its state alone, so this catches a
    // file that did not open. An empty file gets past here and is refused by the header steps
    // below.
    if (!in && !in.eof()) {
        why = "cannot be read";
        return false;
    }
    // The context reads from `bytes` without copying it, so `bytes` is declared first and outlives
    // it. The deleter frees the context on every return.
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(0), spng_ctx_free);
    spng_ihdr ihdr{};
    std::size_t length = 0;
    int e = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
    // Each step runs only if the one before succeeded, so `e` keeps the first error for the
    // message.
    if (!e) e = spng_get_ihdr(ctx.get(), &ihdr);
    if (!e) e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &length);
    if (e) {
        why = std::string("is not a PNG: ") + spng_strerror(e);
        return false;
    }
    // The size is compared before any pixels are decoded, so an icon of the wrong size is reported
    // by its dimensions. At 32×32, `length` is 32 · 32 · 4 = 4096 bytes.
    if (ihdr.width != static_cast<unsigned>(size) || ihdr.height != static_cast<unsigned>(size)) {
        why = "is " + std::to_string(ihdr.width) + "x" + std::to_string(ihdr.height);
        return false;
    }
    rgba.resize(length);
    if ((e = spng_decode_image(ctx.get(), rgba.data(), length, SPNG_FMT_RGBA8, 0))) {
        why = std::string("cannot be decoded: ") + spng_strerror(e);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::cerr << "usage: coachline-icons [--check] DIR\n";
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    int problems = 0;
    for (int size : cl::icons::kSizes) {
        const std::filesystem::path file = iconFile(dir, size);
        const std::vector<unsigned char> drawn = cl::icons::drawIcon(size);
        std::string why;
        if (check) {
            std::vector<unsigned char> committed;
            if (!readPng(file, size, committed, why)) {
                std::cerr << file.string() << ": " << why << '\n';
                ++problems;
            } else if (committed != drawn) {
                std::cerr << file.string() << ": differs from what coachline-icons draws; run coachline-icons "
                          << dir.string() << '\n';
                ++problems;
            }
            // Checking never writes, and it carries on after a problem so that one run names every
            // bad icon.
            continue;
        }
        std::error_code ec;
        // The error code keeps this from throwing; a directory that could not be made shows up
        // when the PNG is written into it. Unlike checking, writing stops at the first failure and
        // leaves the sizes already written.
        std::filesystem::create_directories(file.parent_path(), ec);
        if (!cl::encodePng(drawn, size, size, file, why)) {
            std::cerr << "coachline-icons: " << why << '\n';
            return 1;
        }
    }
    return problems ? 1 : 0;
}
