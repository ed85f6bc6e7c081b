/*
 * Makes a test's temporary folder, throwing when that fails, and reads and writes whole files in
 * binary so that bytes come back unchanged.
 */
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace cl::test {

TempDir::TempDir(const std::string& prefix) : folder_(prefix) {
    if (!folder_.made()) throw std::runtime_error("cannot make a temporary folder " + prefix + "-XXXXXX");
}

// A missing file and an empty one both give "", so a caller cannot tell them apart by the result.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace cl::test
