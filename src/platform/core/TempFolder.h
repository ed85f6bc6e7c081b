#pragma once
// A fresh folder under the system's temporary folder that no other run can be using (mkdtemp),
// removed again, with everything in it, when its owner goes. Runs that must leave a player's
// saves alone, tests and benchmarks play in one.

#include <filesystem>
#include <string_view>

namespace cl {

class TempFolder {
public:
    // Makes BASE/PREFIX-XXXXXX; path() stays empty when it could not be made.
    explicit TempFolder(std::string_view prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

    // Where they go: the system's temporary folder, /tmp when it has none.
    static std::filesystem::path base();

private:
    std::filesystem::path path_;
};

}  // namespace cl
