#pragma once
// Small text files that a user names (scripts, say), read whole without trusting what the name
// leads to; and text from files or arguments made safe to echo on a terminal.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cl {

// Reads FILE whole into out. Only a regular file is read: a folder, a FIFO or a device is refused
// without waiting on it, and so is a file larger than maxBytes. On failure, the reason in a few
// words ("is a folder", "is larger than 4 MB", "Permission denied"), for "cannot read FILE: REASON".
std::optional<std::string> readTextFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out);

// The text with its control characters written out (\n, \t, \r, \x1b; \u0085 for the C1 ones)
// and bytes that are not UTF-8 as \xNN, so that echoing it can neither move the cursor nor
// change the terminal. Printable text, UTF-8 included, stays as it is.
std::string printable(std::string_view text);

}  // namespace cl
