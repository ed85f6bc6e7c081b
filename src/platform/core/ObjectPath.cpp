/*
 * Takes the index off a path segment, writing the outputs only once the whole text has passed.
 */
#include "platform/core/ObjectPath.h"

namespace cl {

bool splitIndexed(std::string_view segment, std::string_view& name, int& index) {
    if (segment.size() < 4 || segment.back() != ']') return false;
    std::size_t open = segment.rfind('[');
    if (open == std::string_view::npos || open == 0) return false;
    std::string_view digits = segment.substr(open + 1, segment.size() - open - 2);
    // Six digits at most, so v ends no higher than 999999 and cannot overflow.
    if (digits.empty() || digits.size() > 6) return false;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    name = segment.substr(0, open);
    index = v;
    return true;
}

}  // namespace cl
