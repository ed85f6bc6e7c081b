#pragma once
// The device as the game sees it: memory sizes, network reachability, opening a link, quitting,
// the screen sleep setting, the target frame rate and the quality level.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cl {

class Engine;

enum class NetworkReachability { NotReachable, ViaLocalArea, ViaCarrierData };

struct DeviceSettings {
    bool offline = false;                            // --offline: never reachable
    std::filesystem::path meminfo = "/proc/meminfo";
    std::string linkOpener = "xdg-open";             // run as OPENER URL, no shell
};

// Screen sleep timeout values besides a number of seconds.
namespace sleep_timeout {
constexpr int NeverSleep = -1;
constexpr int SystemSetting = -2;
}  // namespace sleep_timeout

class Device {
public:
    // Starts PROGRAM with ARGS (no shell); false when it could not be started.
    using Launcher = std::function<bool(const std::string& program, const std::vector<std::string>& args)>;

    Device(Engine& engine, DeviceSettings settings);

    // MemTotal of /proc/meminfo in MB; 0 when unreadable.
    int systemMemoryMB() const;
    // The process's resident set (VmRSS of /proc/self/status) in MB; 0 when unreadable.
    int residentMemoryMB() const;
    // The heap's totals in bytes: what is handed out, what was taken from the system for it,
    // and the free part of that.
    struct HeapTotals {
        std::uint64_t allocated = 0;
        std::uint64_t reserved = 0;
        std::uint64_t unusedReserved = 0;
    };
    static HeapTotals heapTotals();
    // Dedicated graphics memory as the driver reports it, set by the renderer once it knows;
    // 0 until then, and when the driver says nothing.
    int graphicsMemoryMB() const { return graphicsMemoryMB_; }
    void setGraphicsMemoryMB(int mb) { graphicsMemoryMB_ = mb; }

    // A non-loopback interface that is up counts as reachable (a wireless WAN one as carrier
    // data); `offline` forces none, and an override (tests, scripted runs) wins over both.
    NetworkReachability reachability() const;
    bool reachable() const { return reachability() != NetworkReachability::NotReachable; }
    void overrideReachability(std::optional<NetworkReachability> value) { override_ = value; }

    // Opens an http or https address in the system browser; anything else is refused with a
    // log line. True when the opener was started.
    bool openUrl(std::string_view url);
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // The one local page that openUrl opens as a file: URL (the privacy policy the game ships);
    // empty until set. localPageUrl is its address, "" while none is set.
    void allowLocalPage(const std::filesystem::path& page);
    const std::string& localPageUrl() const { return localPageUrl_; }
    // Opens a folder of ours (the data folder) in the file manager; false when it is not a folder
    // or the opener could not be started.
    bool openFolder(const std::filesystem::path& folder);

    // The system's share sheet. On the desktop it is the clipboard: the subject on the first
    // line, the body under it. Without a clipboard (headless) the text is only kept and logged.
    // True when the text reached the clipboard (or was kept, headless).
    using Clipboard = std::function<bool(const std::string& text)>;
    bool share(std::string_view subject, std::string_view body);
    void setClipboard(Clipboard clipboard) { clipboard_ = std::move(clipboard); }
    const std::string& lastShared() const { return lastShared_; }

    void quit();

    // Seconds, or sleep_timeout::NeverSleep / SystemSetting; the front end applies it.
    void setSleepTimeout(int value) { sleepTimeout_ = value; }
    int sleepTimeout() const { return sleepTimeout_; }

    void setTargetFrameRate(int fps);
    int targetFrameRate() const;

    // Quality levels 0..3; what each changes is the renderer's business. Others are ignored
    // with a log line.
    static constexpr int kQualityLevels = 4;
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    int qualityLevel() const { return quality_; }
    // Told of every change (the renderer, later).
    void onQualityChanged(std::function<void(int level, bool expensive)> fn) { qualityListeners_.push_back(std::move(fn)); }

    const DeviceSettings& settings() const { return settings_; }

private:
    Engine& engine_;
    DeviceSettings settings_;
    int graphicsMemoryMB_ = 0;
    std::optional<NetworkReachability> override_;
    Launcher launcher_;
    std::string localPageUrl_;
    Clipboard clipboard_;
    std::string lastShared_;
    int sleepTimeout_ = sleep_timeout::SystemSetting;
    int quality_ = 2;
    std::vector<std::function<void(int, bool)>> qualityListeners_;
};

// True for an http:// or https:// address with a host and only characters a URL may hold.
bool isOpenableUrl(std::string_view url);

// file:///PATH for an absolute path, each byte outside the unreserved characters and "/" written
// as %XX; "" for a relative path.
std::string fileUrl(const std::filesystem::path& absolutePath);

// Reads MemTotal (kB) from a meminfo file; nullopt when absent or malformed.
// readStatusKB does the same for one "Key:  N kB" line of a /proc/PID/status file.
std::optional<long long> readStatusKB(const std::filesystem::path& status, std::string_view key);
std::optional<long long> readMemTotalKB(const std::filesystem::path& meminfo);

// Starts PROGRAM ARGS... detached, through fork and exec (never a shell).
bool launchDetached(const std::string& program, const std::vector<std::string>& args);

Device& installDevice(Engine& engine, DeviceSettings settings = {});

}  // namespace cl
