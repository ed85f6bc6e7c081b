// Fuzzes the bindings file's reader: any bytes end as the defaults with a reason, or as bindings
// in which no key and no pad button does two actions, and that write out into a text that reads
// back the same. Never a crash, a leak or a hang.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/controls/Bindings.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (cl::log::setEcho(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cl::Bindings b;
    if (b.read(text)) {
        if (!b.isDefault()) std::abort();  // damage leaves the defaults
        return 0;
    }
    for (std::size_t i = 0; i < cl::kActionCount; ++i)
        for (std::size_t k = i + 1; k < cl::kActionCount; ++k) {
            auto a = static_cast<cl::Action>(i), c = static_cast<cl::Action>(k);
            if (b.key(a) == b.key(c)) std::abort();
            if (b.pad(a) != cl::PadButton::Unknown && b.pad(a) == b.pad(c)) std::abort();
        }
    cl::Bindings again;
    if (again.read(b.text())) std::abort();
    for (std::size_t i = 0; i < cl::kActionCount; ++i) {
        auto a = static_cast<cl::Action>(i);
        if (again.key(a) != b.key(a) || again.pad(a) != b.pad(a)) std::abort();
    }
    return 0;
}
