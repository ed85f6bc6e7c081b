// Fuzzes the save-file reader: any bytes must end as a reason or as entries, and whatever loads
// must write back into a file that reads back the same, bit for bit. Never a crash, a leak or a
// hang.
//
// Nearly every mutation breaks the checksum on the closing line, and the reader stops there. So
// each input is also tried with its closing line recomputed, which lets mutations reach the line
// parser.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/save/SaveFormat.h"

namespace {

using cl::SaveEntry;

bool sameBits(const SaveEntry& a, const SaveEntry& b) {
    return a.key == b.key && a.type == b.type && a.intValue == b.intValue && a.stringValue == b.stringValue &&
           std::bit_cast<uint32_t>(a.floatValue) == std::bit_cast<uint32_t>(b.floatValue);
}

bool sameBits(const std::vector<SaveEntry>& a, const std::vector<SaveEntry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!sameBits(a[i], b[i])) return false;
    return true;
}

// BYTES with its last line replaced by the closing line that matches everything above it.
std::string withClosingLineFixed(std::string_view bytes) {
    std::string body(bytes);
    if (!body.empty() && body.back() == '\n') body.pop_back();
    std::size_t lastStart = body.rfind('\n');
    std::string_view last = lastStart == std::string::npos ? std::string_view(body)
                                                           : std::string_view(body).substr(lastStart + 1);
    if (last.starts_with("end ")) body.resize(lastStart == std::string::npos ? 0 : lastStart);
    body.push_back('\n');
    std::size_t lines = 0;
    for (char c : body) lines += c == '\n';
    const uint64_t sum = cl::fnv1a64(body);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 0; i < 16; ++i) hex[static_cast<std::size_t>(15 - i)] = kHex[(sum >> (i * 4)) & 0xf];
    return body + "end " + std::to_string(lines - 1) + " fnv1a64 " + hex + "\n";  // the header is no entry
}

void check(std::string_view bytes) {
    std::vector<SaveEntry> entries;
    std::string why;
    if (!cl::decodeSave(bytes, entries, why)) {
        if (why.empty()) std::abort();  // refused without a reason
        return;
    }
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (!(entries[i - 1].key < entries[i].key)) std::abort();  // the store needs sorted, unique keys

    const std::string written = cl::encodeSave(entries);
    std::vector<SaveEntry> back;
    if (!cl::decodeSave(written, back, why)) std::abort();  // what loaded does not load again
    if (!sameBits(entries, back)) std::abort();             // ... or loads as something else
    if (cl::encodeSave(back) != written) std::abort();      // ... or writes differently the second time
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(withClosingLineFixed(bytes));
    return 0;
}
