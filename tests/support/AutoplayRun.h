#pragma once
// One level of the game's own content played headless by the autopilot, in a fresh data folder,
// with what it said and its result line kept for a failure message.

#include <sstream>
#include <string>

#include "platform/save/SaveStore.h"
#include "players/Autopilot.h"
#include "support/TempDir.h"

namespace cl::test {

struct AutoplayRun {
    AutoplayResult result;
    std::string story;  // "MODE level N bus B", the progress lines and the result line
};

// introSeen: the first-time fly-overs count as already watched, so a level starts straight away.
inline AutoplayRun autoplayLevel(ModeSelected mode, int level, int bus, bool introSeen = false) {
    TempDir dir;
    if (introSeen) {
        SaveStore store(dir.path());
        store.WriteInt("IntroShow", 1);
        store.WriteInt("IntroShowCity", 1);
    }
    AutoplayOptions o;
    o.mode = mode;
    o.level = level;
    o.bus = bus;
    o.dataDir = dir.path();
    o.contentDir = COACHLINE_SOURCE_CONTENT_DIR;
    o.offline = true;
    std::ostringstream progress;
    o.progress = [&progress](const std::string& line) { progress << line << '\n'; };
    AutoplayRun run;
    run.result = runAutoplay(o);
    run.story = std::string(modeName(mode)) + " level " + std::to_string(level) + " bus " + std::to_string(bus) +
                (introSeen ? " (intro seen)" : "") + "\n" + progress.str() + resultLine(o, run.result);
    return run;
}

}  // namespace cl::test
