/*
 * Gives the game its host services: opening links and folders, sharing text, memory and network
 * queries, frame rate and quality level. Links and folders are checked first and then handed to a
 * launcher, by default launchDetached, which starts the configured opener without tying it to the
 * game. Besides web addresses, openUrl accepts one local page, which allowLocalPage must have
 * registered before. Queries read the system anew on each call, and failures come back as zero,
 * false or an empty value with no exception thrown here on purpose.
 */
#include "platform/device/Device.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <malloc.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cl {
namespace {

// A refused address goes into the log as printable text only.
std::string printable(std::string_view text) {
    std::string out;
    // The limit counts input bytes, before escaping, so the result may be up to four times as
    // long. Bytes outside printable ASCII are escaped one by one: a newline becomes \x0a. They are
    // read as unsigned because a negative char would print as a long run of f digits.
    for (unsigned char c : text.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    if (text.size() > 200) out += "...";
    return out;
}

// Only s is lowered, so the prefix must be given in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

// Checks the text alone; nothing is looked up. Other schemes are refused, and characters outside
// ASCII pass only if already percent-encoded.
bool isOpenableUrl(std::string_view url) {
    std::string_view rest;
    if (startsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else if (startsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') return false;  // no host
    // Only the characters a URL may carry: no spaces, quotes, backslashes or control codes.
    static constexpr std::string_view allowed =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~:/?#[]@!$&'()*+,;=%";
    for (char c : rest)
        if (allowed.find(c) == std::string_view::npos) return false;
    return true;
}

// Percent-encodes the path byte by byte but keeps its slashes: a space, 0x20, becomes %20 from its
// high digit 2 and low digit 0. A relative path gives an empty string.
std::string fileUrl(const std::filesystem::path& absolutePath) {
    if (!absolutePath.is_absolute()) return "";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : absolutePath.generic_string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Reads one value from a /proc style file with lines such as "MemTotal: 16384 kB". The first line
// with the key decides. A missing file or key, a negative or unreadable number, or a unit other
// than kB gives nullopt; a missing unit is accepted.
std::optional<long long> readStatusKB(const std::filesystem::path& status, std::string_view key) {
    std::ifstream in(status);
    std::string line;
    // The colon makes the whole name match, so a key can't hit a longer name that starts with it.
    std::string head = std::string(key) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(head, 0) != 0) continue;
        std::istringstream s(line.substr(head.size()));
        long long kb = -1;
        std::string unit;
        if (!(s >> kb) || kb < 0) return std::nullopt;
        s >> unit;
        if (!unit.empty() && unit != "kB") return std::nullopt;
        return kb;
    }
    return std::nullopt;
}

std::optional<long long> readMemTotalKB(const std::filesystem::path& meminfo) { return readStatusKB(meminfo, "MemTotal"); }

// Forks twice and runs the program from the grandchild, with no shell in between, so each argument
// arrives as it is. True means the program was started, not that it did its work.
bool launchDetached(const std::string& program, const std::vector<std::string>& args) {
    // Everything the children need is made before fork: after it only plain system calls.
    std::vector<std::string> owned;
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    // These pointers refer to the strings in owned, which must not change from here on. exec needs
    // the null at the end.
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec makes the pipe tell success from failure: a successful exec closes the write
    // end without a byte being sent.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        log::error(str("cannot start ", program, ": ", std::strerror(errno)));
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        // Saved first, as close may change errno.
        int e = errno;
        close(fds[0]);
        close(fds[1]);
        log::error(str("cannot start ", program, ": ", std::strerror(e)));
        return false;
    }
    if (child == 0) {
        // The middle child exits at once, so the opener is nobody's zombie.
        close(fds[0]);
        pid_t grand = fork();
        if (grand < 0) {
            int e = errno;
            (void)!write(fds[1], &e, sizeof e);
            // _exit skips the exit handlers and stdio buffers copied from the game, which must not
            // run or be flushed twice.
            _exit(1);
        }
        if (grand == 0) {
            // A session of its own keeps the opener apart from the game's terminal and its
            // signals.
            setsid();
            // Input and output go to /dev/null, while stderr stays as inherited. A descriptor of 2
            // or less is not closed, since it may be one of the standard ones itself.
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, 0);
                dup2(devnull, 1);
                if (devnull > 2) close(devnull);
            }
            execvp(argv[0], argv.data());
            int e = errno;
            (void)!write(fds[1], &e, sizeof e);
            _exit(127);
        }
        _exit(0);
    }
    // The parent must drop its write end, or the read below would never see the pipe close.
    close(fds[1]);
    int status = 0;
    // Reaps only the middle child, which exits right after its fork, so this doesn't wait for the
    // opener to finish. A signal merely restarts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an error number arrives otherwise.
    int err = 0;
    ssize_t n;
    while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    if (n > 0) {
        log::error(str("cannot start ", program, ": ", std::strerror(err)));
        return false;
    }
    return true;
}

// --- device -------------------------------------------------------------------------------------

Device::Device(Engine& engine, DeviceSettings settings)
    : engine_(engine), settings_(std::move(settings)), launcher_(launchDetached) {}

// Zero means unknown. Whole megabytes are rounded down: 2047 kB gives 1.
int Device::systemMemoryMB() const {
    auto kb = readMemTotalKB(settings_.meminfo);
    if (!kb) return 0;
    return static_cast<int>(*kb / 1024);
}

int Device::residentMemoryMB() const {
    auto kb = readStatusKB("/proc/self/status", "VmRSS");
    if (!kb) return 0;
    return static_cast<int>(*kb / 1024);
}

Device::HeapTotals Device::heapTotals() {
    struct mallinfo2 m = mallinfo2();
    HeapTotals t;
    // Mapped blocks lie outside the arenas, so they are added to both totals. With 10 MB of arena,
    // 7 in use and 3 free, and 5 MB mapped, this gives 12 allocated, 15 reserved and 3 unused.
    t.allocated = m.uordblks + m.hblkhd;  // in use, with the blocks mapped on their own
    t.reserved = m.arena + m.hblkhd;
    t.unusedReserved = m.fordblks;
    return t;
}

// An override wins over the offline setting, and both over the real interfaces. The scan shows
// only that a link is up, not that the internet answers.
NetworkReachability Device::reachability() const {
    if (override_) return *override_;
    if (settings_.offline) return NetworkReachability::NotReachable;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    NetworkReachability best = NetworkReachability::NotReachable;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        if ((flags & IFF_LOOPBACK) || !(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        std::string_view name = a->ifa_name ? a->ifa_name : "";
        // Names starting with "ww" are taken as mobile data. They count only while nothing better
        // was found, so a local link wins whichever comes first in the list.
        if (name.rfind("ww", 0) == 0) {
            if (best == NetworkReachability::NotReachable) best = NetworkReachability::ViaCarrierData;
        } else {
            best = NetworkReachability::ViaLocalArea;
        }
    }
    freeifaddrs(list);
    return best;
}

bool Device::openUrl(std::string_view url) {
    // The test for empty keeps an empty address from matching when no page is registered.
    bool localPage = !localPageUrl_.empty() && url == localPageUrl_;
    if (!localPage && !isOpenableUrl(url)) {
        log::warn(str("refused to open \"", printable(url), "\": only http and https addresses are opened"));
        return false;
    }
    // Needs no escaping: the address has passed the character check or equals one that fileUrl
    // encoded.
    log::info(str("opening link ", url));
    return launcher_ && launcher_(settings_.linkOpener, {std::string(url)});
}

// Holds one page at a time. A new call replaces it, and a failed one clears it, so the earlier
// page is no longer opened either.
void Device::allowLocalPage(const std::filesystem::path& page) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(page, ec);
    if (ec || !std::filesystem::is_regular_file(full, ec)) {
        log::warn(str("local page \"", printable(page.string()), "\" is not a file; it will not be opened"));
        localPageUrl_.clear();
        return;
    }
    // openUrl compares the text exactly, so callers must pass this same normalised form, in which
    // "a/../b" has become "b".
    localPageUrl_ = fileUrl(full.lexically_normal());
}

bool Device::openFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder, ec);
    if (ec || !std::filesystem::is_directory(full, ec)) {
        log::warn(str("cannot open \"", printable(folder.string()), "\": not a folder"));
        return false;
    }
    log::info(str("opening folder ", printable(full.string())));
    // An absolute path never starts with '-', so the opener cannot take it for an option.
    return launcher_ && launcher_(settings_.linkOpener, {full.lexically_normal().string()});
}

// The text is remembered before the clipboard is tried, so lastShared_ holds it even after a
// failure. Having no clipboard counts as success.
bool Device::share(std::string_view subject, std::string_view body) {
    lastShared_ = str(subject, "\n", body);
    if (!clipboard_) {
        log::info(str("shared (no clipboard here): ", printable(subject), " / ", printable(body)));
        return true;
    }
    if (!clipboard_(lastShared_)) {
        log::warn("sharing failed: the clipboard did not take the text");
        return false;
    }
    log::info("shared: the text is on the clipboard");
    return true;
}

void Device::quit() { engine_.requestQuit(); }

// The rate is kept in the engine's time alone, so there is no second copy to fall out of step.
void Device::setTargetFrameRate(int fps) { engine_.time().targetFrameRate = fps; }
int Device::targetFrameRate() const { return engine_.time().targetFrameRate; }

void Device::setQualityLevel(int level, bool applyExpensiveChanges) {
    if (level < 0 || level >= kQualityLevels) {
        log::warn(str("quality level ", level, " ignored (levels are 0 to ", kQualityLevels - 1, ")"));
        return;
    }
    // Stored before the listeners run, so one that reads the level back gets the new value. They
    // are called even if the level hasn't changed.
    quality_ = level;
    for (auto& fn : qualityListeners_) fn(level, applyExpensiveChanges);
}

// Hands shared ownership to the engine's services; the caller gets only a reference.
Device& installDevice(Engine& engine, DeviceSettings settings) {
    return engine.services().set(std::make_shared<Device>(engine, std::move(settings)));
}

}  // namespace cl
