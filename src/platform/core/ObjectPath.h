#pragma once
// How a path to a scene object reads, for live objects and for content alike: segments between
// '/', "." and empty segments stand for where the walk already is, ".." for the parent, and
// "name[k]" for the k-th child of that name (from 0), a plain name for the first.

#include <string_view>

namespace cl {

struct PathSegment {
    bool parent = false;    // ".."
    std::string_view name;  // else the child's name, without its [k]
    int index = 0;          // and which of that name
};

// "Seat[2]" → "Seat", 2. False for a plain name (and for anything else in brackets).
bool splitIndexed(std::string_view segment, std::string_view& name, int& index);

// Calls step(const PathSegment&) for each segment of PATH that moves, in order, until it returns
// false; then false. A leading '/' reads as an empty segment: where to start is the caller's.
template <class Step>
bool forEachPathSegment(std::string_view path, Step&& step) {
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view seg = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (seg.empty() || seg == ".") continue;
        PathSegment s;
        if (seg == "..") {
            s.parent = true;
        } else if (!splitIndexed(seg, s.name, s.index)) {
            s.name = seg;
        }
        if (!step(s)) return false;
    }
    return true;
}

}  // namespace cl
