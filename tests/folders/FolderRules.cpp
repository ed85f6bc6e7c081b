/*
 * Reads a source tree and reports where its includes break the rules that the folders' README.md
 * files state. A folder with a README.md is a unit. Its "May include:" line gives the units it may
 * use, and the quoted includes of its C++ files are checked against that. The includes found also
 * form a graph between units, which is then searched for cycles. Problems are gathered in one list
 * and returned together, so one run shows them all.
 */
#include "folders/FolderRules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

namespace cl::test {

namespace fs = std::filesystem;

namespace {

// Names are paths relative to src/ without a trailing slash, the same form as the keys of units_,
// so the two can be compared directly.
struct Unit {
    std::set<std::string> mayInclude;
};

struct Edge {
    std::string where;  // the first include that makes it
};

// A file that cannot be opened gives no lines. For a README.md that means all three required lines
// are reported as absent.
std::vector<std::string> readLines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

std::string show(const std::string& unit) { return unit + "/"; }

// One pass over one tree. Each step fills members that the next ones read: units_ first, then the
// allowed sets in it, then edges_.
class Checker {
public:
    explicit Checker(fs::path src) : src_(std::move(src)) {}

    std::vector<FolderProblem> run() {
        // Checked first because the directory iterators below throw on a path that is not a
        // folder.
        if (!fs::is_directory(src_)) return {{src_.string(), "is not a folder"}};
        findUnits();
        readRules();
        readIncludes();
        findCycles();
        return problems_;
    }

private:
    void add(std::string where, std::string problem) { problems_.push_back({std::move(where), std::move(problem)}); }

    void findUnits() {
        for (const auto& e : fs::directory_iterator(src_))
            if (e.is_directory() && !fs::exists(e.path() / "README.md"))
                add("src/" + e.path().filename().string(), "has no README.md saying what it may include");
        // Nested folders count as units of their own once they have a README.md; without one,
        // their files belong to the nearest unit above. The bare index expression is enough to
        // create the entry, with an empty allowed set.
        for (const auto& e : fs::recursive_directory_iterator(src_))
            if (e.is_directory() && fs::exists(e.path() / "README.md"))
                units_[fs::relative(e.path(), src_).generic_string()];
    }

    void readRules() {
        static const std::regex named("`([^`]+)`");
        for (auto& [name, unit] : units_) {
            std::string where = "src/" + name + "/README.md";
            std::vector<std::string> lines = readLines(src_ / name / "README.md");
            for (std::string_view head : {"Lives here:", "May include:", "Never includes:"}) {
                auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return startsWith(l, head); });
                if (line == lines.end()) {
                    add(where, "has no line starting '" + std::string(head) + "'");
                    continue;
                }
                // The other two headings need only be present. From this one, the names in
                // backticks are taken, from the same line alone; text wrapped onto a following
                // line is not read.
                if (head != "May include:") continue;
                for (std::sregex_iterator m(line->begin(), line->end(), named), end; m != end; ++m) {
                    std::string other = (*m)[1].str();
                    while (!other.empty() && other.back() == '/') other.pop_back();
                    if (!units_.contains(other))
                        add(where, "names `" + (*m)[1].str() + "`, which is no folder of src/ with a README.md");
                    else if (other != name)
                        unit.mayInclude.insert(other);
                }
            }
        }
    }

    // The deepest unit holding PATH (relative to src/, '/'-separated); "" for none.
    std::string unitOf(const std::string& path) const {
        std::string best;
        // The added slash keeps a unit "ui" from claiming "uikit/a.h". With units "platform" and
        // "platform/save", the path "platform/save/x.h" matches both and the longer name wins.
        for (const auto& [name, unit] : units_)
            if (startsWith(path, name + "/") && name.size() > best.size()) best = name;
        return best;
    }

    bool isTopFolder(const std::string& first) const {
        // The second test accepts a folder that has no README.md itself but holds a unit deeper
        // down.
        return std::any_of(units_.begin(), units_.end(),
                           [&](const auto& u) { return u.first == first || startsWith(u.first, first + "/"); });
    }

    void readIncludes() {
        static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(src_)) {
            std::string ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".inl"))
                files.push_back(e.path());
        }
        // Directory iteration has no fixed order. Sorting keeps the report stable and settles
        // which include counts as the first for an edge.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string rel = fs::relative(file, src_).generic_string();
            std::string from = unitOf(rel);
            std::vector<std::string> lines = readLines(file);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                std::smatch m;
                if (!std::regex_search(lines[i], m, include)) continue;
                std::string where = "src/" + rel + ":" + std::to_string(i + 1);
                std::string target = m[1].str();
                if (startsWith(target, "./") || startsWith(target, "../")) {
                    // Resolved from the including file's folder: "../state/b.h" in "level/a.cpp"
                    // becomes "state/b.h". A "../" still in front after normalizing means the path
                    // climbs out of src/.
                    target = (fs::path(rel).parent_path() / target).lexically_normal().generic_string();
                    if (startsWith(target, "../")) {
                        add(where, "includes \"" + m[1].str() + "\", outside src/");
                        continue;
                    }
                } else if (target.find('/') == std::string::npos || !isTopFolder(target.substr(0, target.find('/')))) {
                    continue;  // a file beside it, or an outside package's header
                }
                std::string to = unitOf(target);
                if (to.empty() || to == from) continue;
                // Recorded before the permission check, so cycles are found through allowed and
                // forbidden includes alike. try_emplace keeps the first include seen for a pair of
                // units.
                edges_[from].try_emplace(to, Edge{where});
                const std::set<std::string>& allowed = units_.at(from).mayInclude;
                if (allowed.contains(to)) continue;
                std::string list;
                for (const std::string& a : allowed) list += (list.empty() ? "" : ", ") + show(a);
                add(where, "includes \"" + m[1].str() + "\" of " + show(to) + ", but " + show(from) + " may include " +
                               (list.empty() ? "no other folder" : "only " + list));
            }
        }
    }

    // Each cycle once, named by its units in order from the smallest, with the include behind each step.
    void findCycles() {
        std::set<std::vector<std::string>> seen;
        std::vector<std::string> stack;
        // Depth-first walk in which the stack holds the current path. Units are not marked as
        // finished, since one may lie on further cycles reached by another path. Indexing edges_
        // may insert an empty entry during the recursion, which is fine because std::map insertion
        // leaves the references held by outer loops valid.
        std::function<void(const std::string&)> visit = [&](const std::string& u) {
            stack.push_back(u);
            for (const auto& [v, edge] : edges_[u]) {
                auto at = std::find(stack.begin(), stack.end(), v);
                if (at != stack.end()) {
                    std::vector<std::string> cycle(at, stack.end());
                    // The same cycle turns up once per starting unit. Rotating the smallest name
                    // to the front turns both b, c, a and c, a, b into a, b, c, so the set
                    // recognizes the repeat.
                    std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
                    if (!seen.insert(cycle).second) continue;
                    std::string names, wheres;
                    for (std::size_t i = 0; i < cycle.size(); ++i) {
                        // The modulo joins the last unit back to the first. Each such pair was
                        // followed as an edge, so the at() below finds it.
                        const std::string& next = cycle[(i + 1) % cycle.size()];
                        names += show(cycle[i]) + " -> ";
                        wheres += (i ? ", " : "") + edges_[cycle[i]].at(next).where;
                    }
                    add(names + show(cycle.front()), "is a cycle between folders (" + wheres + ")");
                } else if (stack.size() <= units_.size()) {
                    visit(v);
                }
            }
            stack.pop_back();
        };
        for (const auto& [name, unit] : units_) visit(name);
    }

    fs::path src_;
    std::map<std::string, Unit> units_;
    // Including unit, then included unit, then the include that first linked them.
    std::map<std::string, std::map<std::string, Edge>> edges_;
    std::vector<FolderProblem> problems_;
};

}  // namespace

std::vector<FolderProblem> checkFolderRules(const fs::path& src) { return Checker(src).run(); }

}  // namespace cl::test
