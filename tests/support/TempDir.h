#pragma once
// A fresh temporary folder for one test, removed again when the test ends.

#include <filesystem>
#include <string>

#include "platform/core/TempFolder.h"

namespace cl::test {

class TempDir {
public:
    // Throws when no folder could be made.
    explicit TempDir(const std::string& prefix = "coachline-test");

    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return path() / name; }

private:
    TempFolder folder_;
};

// Whole file as bytes ("" when missing); write a file in one go.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace cl::test
