// The README's commands when the machine or the sources are not right: they say what is wrong.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {
namespace {

// Two steps up from the scripts folder, as from repo/tests/scripts to repo. The macro must not end
// in a slash, or the first parent_path would strip only that.
const std::filesystem::path kRepo = std::filesystem::path(COACHLINE_TEST_SCRIPTS_DIR).parent_path().parent_path();

// A folder of stand-in programs, put first on PATH for the scripts this test runs.
class FakeTools {
public:
    FakeTools() : path_("PATH", dir_.path().string() + ":" + std::getenv("PATH")) {}
    void add(const std::string& name, const std::string& body) {
        writeFile(dir_ / name, "#!/bin/sh\n" + body);
        // A PATH lookup passes over a file without the execute bit, and the real tool would run
        // instead.
        std::filesystem::permissions(dir_ / name, std::filesystem::perms::owner_all);
    }

private:
    TempDir dir_;
    ScopedEnv path_;
};

TEST(ProjectScripts, SetupNamesTheMissingFuzzingRuntimes) {
    FakeTools tools;
    // What clang says when libclang-rt-dev is not installed.
    tools.add("clang++-14",
              "[ \"$1\" = --version ] && { echo 'Debian clang version 14.0.6'; exit 0; }\n"
              "echo '/usr/bin/ld: cannot find /usr/lib/llvm-14/lib/clang/14.0.6/lib/linux/"
              "libclang_rt.fuzzer-x86_64.a: No such file or directory' >&2\nexit 1\n");
    CommandResult r = runProgram((kRepo / "scripts" / "setup").string(), {});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("setup: this machine cannot build Coachline yet:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("clang++ cannot link a fuzz target: /usr/bin/ld: cannot find"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("install libclang-rt-dev for Debian clang version 14.0.6"), std::string::npos) << r.err;

}

TEST(ProjectScripts, PlayShowsTheBuildsOwnErrorLines) {
    struct Case {
        const char* cmake;  // the stand-in's body
        std::vector<const char*> shown;
    } cases[] = {
        {"[ \"$1\" = --build ] || exit 0\n"
         "echo '[1/3] Building CXX object src/CMakeFiles/cl_game.dir/level/Player.cpp.o'\n"
         "echo 'FAILED: src/CMakeFiles/cl_game.dir/level/Player.cpp.o'\n"
         "echo 'src/level/Player.cpp:12:5: error: expected ; before }'\n"
         "echo 'ninja: build stopped: subcommand failed.'\nexit 1\n",
         {"play: the build (cmake --build --preset release) failed:\n", "FAILED: src/CMakeFiles/cl_game.dir",
          "src/level/Player.cpp:12:5: error: expected ; before }\n"}},
        {"echo 'CMake Error at src/CMakeLists.txt:24 (pkg_check_modules):'\n"
         "echo '  A required package was not found'\nexit 1\n",
         {"play: configuring the build (cmake --preset release) failed:\n",
          "CMake Error at src/CMakeLists.txt:24", "A required package was not found"}},
    };
    for (const Case& c : cases) {
        FakeTools tools;
        tools.add("cmake", c.cmake);
        CommandResult r = runProgram((kRepo / "scripts" / "play").string(), {"--version"});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        for (const char* line : c.shown) EXPECT_NE(r.err.find(line), std::string::npos) << line << " in\n" << r.err;
        // Only the first case prints this progress line, beside its errors, so it shows that the
        // script filters the output and does not pass it on whole.
        EXPECT_EQ(r.err.find("[1/3]"), std::string::npos) << "only what failed is shown:\n" << r.err;
    }
}

}  // namespace
}  // namespace cl::test
