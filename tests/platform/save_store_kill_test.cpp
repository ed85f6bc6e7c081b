// A game killed in the middle of a save (battery pulled, task killed) must come back with one
// complete earlier state, never a mix of two saves and never an error.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/save/SaveStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace cl {
namespace {

constexpr int kKeys = 40;

std::string counterKey(int k) { return "counter/" + std::to_string(k); }
std::string textFor(int32_t n) { return "round \"" + std::to_string(n) + "\"\n\t\\ 🚌"; }

// Child: raise a counter across many keys forever, alternating Flush and background saves, and
// report every Flush that returned true through PIPE.
[[noreturn]] void runWriter(const std::filesystem::path& dir, int pipe) {
    try {
        SaveStore store(dir);
        int32_t n = store.ReadInt(counterKey(0));
        for (;;) {
            ++n;
            for (int k = 0; k < kKeys; ++k) store.WriteInt(counterKey(k), n);
            store.WriteFloat("float", static_cast<float>(n));
            store.WriteString("text", textFor(n));
            if (n % 2 == 0) {
                if (store.Flush() && ::write(pipe, &n, sizeof n) != sizeof n) _exit(3);
            } else {
                store.persistSoon();
            }
        }
    } catch (...) {
        _exit(2);
    }
}

TEST(SaveStoreKill, KilledMidSaveAlwaysReopensToACompleteEarlierState) {
    log::setEcho(false);
    test::TempDir dir;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> pauseMicros(0, 1500);
    int32_t lastSeen = 0;

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::ChildProcess writer = test::startChild([&](int report) { runWriter(dir.path(), report); });
        ASSERT_GE(writer.pid, 0);
        pid_t child = writer.pid;

        // Let it finish at least one Flush, then kill it somewhere in what follows.
        pollfd p{writer.reports, POLLIN, 0};
        int ready = ::poll(&p, 1, 10000);
        if (ready == 1) ::usleep(static_cast<useconds_t>(pauseMicros(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(ready, 1) << "the writer never finished a Flush";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        int32_t confirmed = 0, n = 0;
        while (::read(writer.reports, &n, sizeof n) == sizeof n) confirmed = n;
        ::close(writer.reports);

        log::clearRecent();
        SaveStore store(dir.path());
        const int32_t v = store.ReadInt(counterKey(0), -1);
        ASSERT_GE(v, confirmed) << "a Flush that returned true was lost";
        ASSERT_GE(v, lastSeen) << "the saved state went back in time";
        for (int k = 0; k < kKeys; ++k) ASSERT_EQ(store.ReadInt(counterKey(k), -1), v) << counterKey(k);
        ASSERT_EQ(store.ReadFloat("float", -1.0f), static_cast<float>(v));
        ASSERT_EQ(store.ReadString("text"), textFor(v));
        ASSERT_EQ(store.entries().size(), static_cast<std::size_t>(kKeys + 2));
        ASSERT_FALSE(log::contains("damaged")) << "a kill left a damaged save file";
        ASSERT_FALSE(log::contains("error"));
        lastSeen = v;
    }
    log::setEcho(true);
}

}  // namespace
}  // namespace cl
