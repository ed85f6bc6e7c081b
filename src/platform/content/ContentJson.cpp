#include "platform/content/ContentJson.h"

#include <iterator>
#include <numeric>
#include <string>

namespace cl {
namespace {

// Builds the tree bottom-up: the values of the lists and objects still open wait on one stack,
// and each list or object is made at its end at exactly its size (a vector grown while reading
// would keep up to twice the room it needs, for every one of a scene's thousands of lists).
class TreeBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json root;

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return add(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return add(Json(v)); }
    bool string(string_t& v) { return add(Json(v)); }
    bool binary(binary_t& v) { return add(Json(Json::binary_t(std::move(v)))); }

    bool start_object(std::size_t) {
        open_.push_back(Open{true, values_.size(), keys_.size()});
        return true;
    }
    bool key(string_t& k) {
        keys_.push_back(k);
        return true;
    }
    bool end_object() {
        const Open o = open_.back();
        open_.pop_back();
        const std::size_t n = values_.size() - o.values;
        // Sorted by key; of a key written twice the last value stays, as the key's place.
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return keys_[o.keys + a] < keys_[o.keys + b]; });
        std::size_t unique = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (i + 1 == n || keys_[o.keys + order[i]] != keys_[o.keys + order[i + 1]]) ++unique;
        Json::object_t::Container members;
        members.reserve(unique);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + 1 < n && keys_[o.keys + order[i]] == keys_[o.keys + order[i + 1]]) continue;
            members.emplace_back(std::move(keys_[o.keys + order[i]]), std::move(values_[o.values + order[i]]));
        }
        keys_.resize(o.keys);
        values_.resize(o.values);
        Json object(Json::value_t::object);
        object.get_ref<Json::object_t&>() = Json::object_t::fromSorted(std::move(members));
        return add(std::move(object));
    }

    bool start_array(std::size_t) {
        open_.push_back(Open{false, values_.size(), keys_.size()});
        return true;
    }
    bool end_array() {
        const Open o = open_.back();
        open_.pop_back();
        Json::array_t items(std::make_move_iterator(values_.begin() + static_cast<std::ptrdiff_t>(o.values)),
                            std::make_move_iterator(values_.end()));
        values_.resize(o.values);
        Json list(Json::value_t::array);
        list.get_ref<Json::array_t&>() = std::move(items);
        return add(std::move(list));
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        throw ex;
    }

private:
    struct Open {
        bool object;
        std::size_t values;  // where its values start on the stack
        std::size_t keys;
    };

    bool add(Json v) {
        if (open_.empty()) root = std::move(v);
        else values_.push_back(std::move(v));
        return true;
    }

    std::vector<Open> open_;
    std::vector<Json> values_;
    std::vector<std::string> keys_;
};

}  // namespace

Json parseJson(std::string_view text) {
    TreeBuilder builder;
    Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, true);
    return std::move(builder.root);
}

}  // namespace cl
