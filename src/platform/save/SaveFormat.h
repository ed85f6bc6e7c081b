#pragma once
// The save file: plain text a person can read, one line per key, closed by a trailer that holds
// the number of entries and a checksum of everything above it, so that a truncated file or any
// changed byte is caught on load.
//
//   coachline save 1
//   float "MusicVolume" 0.5 3f000000
//   int "TotalEarning" 1200
//   text "UserInput" "Sam \"the bus\" Driver"
//   end 3 fnv1a64 8c3f0a4e5b9d2c71
//
// Floats carry their exact bits in hex (the decimal is for people), so -0, denormals, infinities
// and NaN payloads come back unchanged. Keys and texts are quoted; backslash, quote and control
// bytes are escaped, everything else (UTF-8 included) is written as it is.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cl {

enum class SaveType { Int, Float, String };

struct SaveEntry {
    std::string key;
    SaveType type = SaveType::Int;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;

    friend bool operator==(const SaveEntry&, const SaveEntry&) = default;
};

// ENTRIES must be sorted by key, each key once.
std::string encodeSave(const std::vector<SaveEntry>& entries);

// Reads a whole file. False, with a short reason in WHY, when anything about it is off.
bool decodeSave(std::string_view bytes, std::vector<SaveEntry>& out, std::string& why);

uint64_t fnv1a64(std::string_view bytes);

}  // namespace cl
