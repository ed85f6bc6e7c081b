#pragma once
// Enumerations as designer-set fields: content writes them by name ("Horizontal", "Fade").
// A type opts in with a names table:
//
//   template <> struct EnumNames<FillMethod> {
//       static constexpr std::pair<FillMethod, std::string_view> values[] = {
//           {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Vertical, "Vertical"}};
//   };

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/content/TypeRegistry.h"

namespace cl {

template <class E>
struct EnumNames;  // no table: not usable as a field

template <class E, class = void>
struct HasEnumNames : std::false_type {};
template <class E>
struct HasEnumNames<E, std::void_t<decltype(EnumNames<E>::values)>> : std::true_type {};

template <class E>
std::string_view enumName(E value) {
    for (const auto& [v, n] : EnumNames<E>::values)
        if (v == value) return n;
    return "?";
}

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E> && HasEnumNames<E>::value>> {
    static constexpr std::string_view label = "choice";
    static bool read(E& out, const Json& j, ContentContext& ctx) {
        if (j.is_string()) {
            const auto& s = j.get_ref<const std::string&>();
            for (const auto& [v, n] : EnumNames<E>::values) {
                if (n == s) {
                    out = v;
                    return true;
                }
            }
        }
        std::string allowed;
        for (const auto& [v, n] : EnumNames<E>::values) {
            if (!allowed.empty()) allowed += ", ";
            allowed += n;
        }
        ctx.error("expected one of: " + allowed);
        return false;
    }
    static void remap(E&, const CloneMap&) {}
};

}  // namespace cl
