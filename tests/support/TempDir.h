#pragma once
// A fresh temporary folder for one test, removed again when the test ends.

#include <filesystem>
#include <string>

namespace cl::test {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "coachline-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Whole file as bytes ("" when missing); write a file in one go.
std::string readFile(const std::filesystem::path& file);
void writeFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace cl::test
