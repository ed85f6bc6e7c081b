#pragma once
// A player's own data folder with saved coins, and a temporary folder of its own, for the
// programs a test starts (XDG_DATA_HOME and TMPDIR point into a test folder).

#include <filesystem>
#include <string>

#include "support/RunCommand.h"
#include "support/TempDir.h"

namespace cl::test {

class PlayerFolder {
public:
    PlayerFolder();
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    std::filesystem::path saves() const { return dir_ / "home" / "coachline"; }
    // The player's save.txt holds exactly what it held at the start.
    bool savesUntouched() const;
    // Nothing was left in the temporary folder.
    bool tempEmpty() const;

private:
    TempDir dir_;
    ScopedEnv tmp_, xdg_;
    std::string before_;
};

}  // namespace cl::test
