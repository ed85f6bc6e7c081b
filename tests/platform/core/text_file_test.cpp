// Files a user names are read without trusting what the name leads to; echoed text stays text.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/TextFile.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

TEST(Printable, ControlCharactersAreWrittenOutAndTextStaysAsItIs) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"load Main_MenuScene", "load Main_MenuScene"},
        {"Zürich – 東京 🚌", "Zürich – 東京 🚌"},  // UTF-8 is text, not control
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"\xc2\x9b" "31m", "\\u009b31m"},  // C1 CSI, which some terminals obey
        {"\xc2\xa0", "\xc2\xa0"},          // no-break space is printable
        {"\xff\x9b", "\\xff\\x9b"},        // not UTF-8: raw bytes
        {"\xe2\x82", "\\xe2\\x82"},        // a sequence cut short
        {"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},  // overlong form, surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.in), c.out) << c.in;
}

TEST(ReadTextFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElseAtOnce) {
    TempDir dir;
    writeFile(dir / "ok.txt", "frames 1\n");
    writeFile(dir / "big.txt", std::string(17, '#'));
    writeFile(dir / "edge.txt", std::string(16, '#'));
    std::filesystem::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // no writer: a blocking open would hang

    struct Case {
        std::filesystem::path file;
        const char* problem;  // nullptr: read
    } cases[] = {
        {dir / "ok.txt", nullptr},
        {dir / "edge.txt", nullptr},
        {dir / "big.txt", "is larger than 16 bytes"},
        {dir / "folder", "is a folder, not a file"},
        {dir / "pipe", "is a pipe, not a file"},
        {"/dev/zero", "is a device, not a file"},  // would read for ever
        {dir / "missing.txt", "No such file or directory"},
        {dir / "ok.txt" / "x", "Not a directory"},
        // A regular file whose reading fails: the first page of this process is never mapped.
        {"/proc/self/mem", "Input/output error"},
    };
    for (const Case& c : cases) {
        std::string text = "stale";
        auto problem = readTextFile(c.file, 16, text);
        if (!c.problem) {
            EXPECT_FALSE(problem) << c.file << ": " << *problem;
            EXPECT_EQ(text, readFile(c.file)) << c.file;
        } else {
            ASSERT_TRUE(problem) << c.file;
            EXPECT_EQ(*problem, c.problem) << c.file;
            EXPECT_EQ(text, "") << c.file;
        }
    }
}

}  // namespace
}  // namespace cl::test
