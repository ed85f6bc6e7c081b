#pragma once
// The JSON type content files are read into. A JSON object is a sorted vector of its members
// rather than a tree of map nodes: a big scene holds tens of thousands of small objects, and a
// map node costs twice its member. Members iterate in key order, as a std::map's would.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace cl {

// Ignored swallows the allocator argument basic_json passes to its object type. The key in
// value_type is not const, so that the vector can move members; changing a key through an iterator
// would break the order.
template <class Key, class T, class Compare = std::less<>, class... Ignored>
class SortedVectorMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using key_compare = Compare;
    using Container = std::vector<value_type>;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    using size_type = typename Container::size_type;
    using difference_type = typename Container::difference_type;
    using reference = value_type&;
    using const_reference = const value_type&;
    using allocator_type = typename Container::allocator_type;

    SortedVectorMap() = default;
    // Accepts an allocator, as std::map would, and drops it.
    template <class Alloc>
    explicit SortedVectorMap(const Alloc&) {}
    // Of a key given twice the first value stays, since emplace leaves a present key alone.
    template <class It>
    SortedVectorMap(It first, It last) {
        insert(first, last);
    }
    SortedVectorMap(std::initializer_list<value_type> init) { insert(init.begin(), init.end()); }

    // Members already sorted by key with no key twice (the parser's own construction).
    static SortedVectorMap fromSorted(Container members) {
        // The order is not checked here: unsorted members would make later searches miss keys that
        // are present.
        SortedVectorMap m;
        m.items_ = std::move(members);
        return m;
    }

    iterator begin() noexcept { return items_.begin(); }
    iterator end() noexcept { return items_.end(); }
    const_iterator begin() const noexcept { return items_.begin(); }
    const_iterator end() const noexcept { return items_.end(); }
    const_iterator cbegin() const noexcept { return items_.cbegin(); }
    const_iterator cend() const noexcept { return items_.cend(); }
    size_type size() const noexcept { return items_.size(); }
    size_type max_size() const noexcept { return items_.max_size(); }
    bool empty() const noexcept { return items_.empty(); }
    void clear() noexcept { items_.clear(); }

    template <class K>
    iterator find(const K& key) {
        auto it = lower(key);
        // The search gives the first key not less than the one sought, so one more comparison
        // tells a match from a neighbour. Among a, c and e, looking for d lands on e, and as d is
        // less than e the result is end().
        return it != items_.end() && !less_(key, it->first) ? it : items_.end();
    }
    template <class K>
    const_iterator find(const K& key) const {
        // The cast lets both versions share one search, which changes nothing.
        return const_cast<SortedVectorMap*>(this)->find(key);
    }
    template <class K>
    size_type count(const K& key) const {
        return find(key) == end() ? 0 : 1;
    }
    template <class K>
    bool contains(const K& key) const {
        return find(key) != end();
    }

    // Works as std::map's try_emplace: a key already present keeps its value and the arguments go
    // unused. Otherwise the member goes in at its sorted place, shifting those behind it, so
    // adding in key order is cheapest.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K&& key, Args&&... args) {
        auto it = lower(key);
        if (it != items_.end() && !less_(key, it->first)) return {it, false};
        it = items_.emplace(it, std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                            std::forward_as_tuple(std::forward<Args>(args)...));
        return {it, true};
    }
    std::pair<iterator, bool> insert(const value_type& v) { return emplace(v.first, v.second); }
    std::pair<iterator, bool> insert(value_type&& v) { return emplace(std::move(v.first), std::move(v.second)); }
    template <class It>
    void insert(It first, It last) {
        for (; first != last; ++first) emplace(first->first, first->second);
    }

    template <class K>
    T& operator[](K&& key) {
        // An absent key is added with a value-initialised T, which is null for Json. The reference
        // holds until the next insertion or erasure.
        return emplace(std::forward<K>(key)).first->second;
    }
    template <class K>
    T& at(const K& key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    const T& at(const K& key) const {
        return const_cast<SortedVectorMap*>(this)->at(key);
    }

    iterator erase(const_iterator pos) { return items_.erase(pos); }
    iterator erase(const_iterator first, const_iterator last) { return items_.erase(first, last); }
    // The constraint keeps iterators out of this overload; a plain iterator would otherwise match
    // it better than the const_iterator one and be taken for a key.
    template <class K, class = std::enable_if_t<!std::is_convertible_v<const K&, const_iterator>>>
    size_type erase(const K& key) {
        auto it = find(key);
        if (it == end()) return 0;
        items_.erase(it);
        return 1;
    }

    // Both sides are sorted, so maps filled in a different order still compare equal.
    friend bool operator==(const SortedVectorMap& a, const SortedVectorMap& b) { return a.items_ == b.items_; }
    friend bool operator!=(const SortedVectorMap& a, const SortedVectorMap& b) { return !(a == b); }
    friend bool operator<(const SortedVectorMap& a, const SortedVectorMap& b) { return a.items_ < b.items_; }

private:
    // Takes any type the comparator can set against Key, so with std::less<> a string literal is
    // looked up without building a string.
    template <class K>
    iterator lower(const K& key) {
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [this](const value_type& v, const K& k) { return less_(v.first, k); });
    }

    Container items_;
    // Lets an empty comparator take no room, which counts with one map for each JSON object.
    [[no_unique_address]] Compare less_{};
};

using Json = nlohmann::basic_json<SortedVectorMap>;

// Parses JSON text (comments allowed) into exactly sized objects and lists; throws what
// Json::parse throws for text that is not JSON.
Json parseJson(std::string_view text);

// Leaves j null, freeing what it held from the leaves up. The library's own tear-down of a list
// or an object first moves all its members aside into a new list, for every list and object of
// the tree: a big scene's tree took longer to free than to read.
void releaseJson(Json& j) noexcept;

}  // namespace cl
