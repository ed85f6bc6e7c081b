// Fuzzes the replay reader: any bytes must end as a reason or as frames, never a crash, a leak
// or a hang; and whatever reads must write back into a file that reads back the same.
//
// Nearly every mutation breaks a checksum (the header's, or a chunk's), and the reader stops
// there. So each input is also tried with its checksums recomputed, which lets mutations reach
// the header's lines and the records.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/replay/ReplayFile.h"

namespace {

void putU32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

std::string hex64(std::uint64_t v) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string h(16, '0');
    for (int i = 0; i < 16; ++i) h[static_cast<std::size_t>(15 - i)] = kHex[(v >> (i * 4)) & 0xf];
    return h;
}

// BYTES with the header's checksum line and every chunk's checksum made to match.
std::string withChecksumsFixed(std::string_view bytes) {
    std::string s(bytes);
    std::size_t line = s.find("\nheader fnv1a64 ");
    if (line == std::string::npos) return s;
    std::size_t start = line + 1, end = s.find('\n', start);
    if (end == std::string::npos) return s;
    std::string fixed = "header fnv1a64 " + hex64(cl::fnv1a64(std::string_view(s).substr(0, start)));
    s.replace(start, end - start, fixed);
    std::size_t pos = start + fixed.size() + 1;
    while (pos + 8 <= s.size()) {
        std::uint32_t len = 0;
        for (int i = 0; i < 4; ++i) len |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
        if (len > s.size() - pos - 8) break;
        putU32(s, pos + 4, static_cast<std::uint32_t>(cl::fnv1a64(std::string_view(s).substr(pos + 8, len))));
        pos += 8 + len;
    }
    return s;
}

void check(std::string_view bytes) {
    std::string why;
    auto data = cl::decodeReplay(bytes, why);
    if (!data) {
        if (why.empty()) std::abort();  // refused without a reason
        return;
    }
    if (!data->complete && data->ending.empty()) std::abort();  // an early end must say where
    std::string written = cl::ReplayEncoder::encodeAll(*data);
    auto back = cl::decodeReplay(written, why);
    if (!back) std::abort();  // what read does not read again
    if (back->frames.size() != data->frames.size() || back->complete != data->complete) std::abort();
    if (cl::ReplayEncoder::encodeAll(*back) != written) std::abort();  // ... or reads as something else
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(withChecksumsFixed(bytes));
    return 0;
}
