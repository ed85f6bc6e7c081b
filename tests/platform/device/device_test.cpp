// The device: links, memory, reachability, quality, quitting.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "support/TempDir.h"

namespace cl {
namespace {

// One call to the launcher, with program and arguments kept apart so a test can tell one argument
// from several.
struct Launch {
    std::string program;
    std::vector<std::string> args;
};

// The opener as a list of what it was asked to start.
void recordLaunches(Device& dev, std::vector<Launch>& launched) {
    // The lambda holds launched by reference, so the vector must outlive every launch made through
    // dev. It always reports success, so a false from openUrl or openFolder here comes from the
    // device's own checks.
    dev.setLauncher([&launched](const std::string& p, const std::vector<std::string>& a) {
        launched.push_back({p, a});
        return true;
    });
}

TEST(Device, OpensOnlyHttpAndHttpsAddressesAndPassesThemAsOneArgument) {
    Engine e;
    Device& dev = installDevice(e);
    std::vector<Launch> launched;
    recordLaunches(dev, launched);

    struct Case {
        const char* url;
        bool opens;
    };
    // The scheme is matched without regard to case, a host is required, and a space, quote,
    // backtick or line break is refused even behind a good host.
    const Case cases[] = {
        {"https://example.com/coachline", true},
        {"http://example.com/privacy?lang=en&x=1#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"; rm -rf ~", false},
        {"$(reboot)", false},
        {"`id`", false},
        {"https://example.com/`id`", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com/\nsecond line", false},
        {"https://", false},
        {"https:///path-without-host", false},
        {"ftp://example.com", false},
        {"--help", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Both records are emptied for each row, so the single launch or the logged refusal can
        // only belong to this address.
        launched.clear();
        log::clearRecent();
        EXPECT_EQ(dev.openUrl(c.url), c.opens);
        if (c.opens) {
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0].program, "xdg-open");
            EXPECT_EQ(launched[0].args, std::vector<std::string>{c.url});
        } else {
            EXPECT_TRUE(launched.empty());
            EXPECT_TRUE(log::contains("refused to open")) << "a refusal is logged";
        }
    }
}

// The shipped privacy page is the one file: address opened; its name is written so that nothing in
// it can reach the opener as anything but one path.
TEST(Device, TheOneLocalPageOpensAsAFileAddressAndNoOtherFileDoes) {
    test::TempDir dir;
    // The folder name carries a space, a semicolon and $( ), characters that have to be escaped in
    // an address but not in a plain path.
    std::filesystem::create_directories(dir / "a b;$(x)");
    const auto page = dir / "a b;$(x)" / "privacy.html";
    test::writeFile(page, "<html></html>");
    test::writeFile(dir / "other.html", "<html></html>");
    Engine e;
    Device& dev = installDevice(e);
    std::vector<Launch> launched;
    recordLaunches(dev, launched);
    // Until a page is allowed there is no local address, and even the path of the page that will
    // be allowed is refused.
    EXPECT_EQ(dev.localPageUrl(), "");
    EXPECT_FALSE(dev.openUrl("file://" + page.string()));
    dev.allowLocalPage(page);
    const std::string url = dev.localPageUrl();
    // Space becomes %20, ; becomes %3B, $ becomes %24 and the brackets %28 and %29, while slashes
    // stay. The temporary folder's own path is expected unchanged, so it must contain nothing that
    // needs escaping.
    EXPECT_EQ(url, "file://" + dir.path().string() + "/a%20b%3B%24%28x%29/privacy.html");
    EXPECT_TRUE(dev.openUrl(url));
    EXPECT_FALSE(dev.openUrl(fileUrl(dir / "other.html")));
    // The allowed address must match exactly; even an added fragment turns it into a different,
    // refused one.
    EXPECT_FALSE(dev.openUrl(url + "#x"));
    // Four addresses have been tried by now and only the allowed one reached the launcher.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].args, std::vector<std::string>{url});

    // A page that is not there is never allowed.
    dev.allowLocalPage(dir / "missing.html");
    // Allowing a missing page also withdraws the page allowed before it, since the address is
    // empty again.
    EXPECT_EQ(dev.localPageUrl(), "");
    EXPECT_EQ(fileUrl("relative/page.html"), "");

    // Folders open as one absolute path; a file is not a folder.
    launched.clear();
    EXPECT_TRUE(dev.openFolder(dir / "a b;$(x)"));
    EXPECT_FALSE(dev.openFolder(page));
    ASSERT_EQ(launched.size(), 1u);
    // The folder is passed as a plain path, without the percent escapes used for page addresses.
    EXPECT_EQ(launched[0].args, std::vector<std::string>{(dir / "a b;$(x)").string()});
}

// Headless there is no clipboard: the text is kept; a clipboard that refuses is a failure.
TEST(Device, ShareHandsTitleAndTextToTheClipboard) {
    Engine e;
    Device& dev = installDevice(e);
    EXPECT_TRUE(dev.share("Title", "Body"));
    EXPECT_EQ(dev.lastShared(), "Title\nBody");
    std::string got;
    // Whatever the clipboard function returns becomes the result of share, so true here and false
    // below decide the two expectations.
    dev.setClipboard([&](const std::string& t) { got = t; return true; });
    EXPECT_TRUE(dev.share("Coachline", "Drive"));
    EXPECT_EQ(got, "Coachline\nDrive");
    dev.setClipboard([](const std::string&) { return false; });
    EXPECT_FALSE(dev.share("Coachline", "Drive"));
}

TEST(Device, TheOpenerRunsWithoutAShell) {
    test::TempDir dir;
    // A shell would split this at the semicolon and run the rest.
    std::filesystem::path literal = dir.path() / "a;touch b";
    ASSERT_TRUE(launchDetached("touch", {literal.string()}));
    // The program runs on its own after launchDetached returns, so the file may appear a little
    // later. The loop polls every 5 ms and gives up after 5 seconds instead of hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(literal) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::filesystem::exists(literal));
    // A shell would have run "touch b" as a second command and left b in the working directory.
    EXPECT_FALSE(std::filesystem::exists("b"));

    log::clearRecent();
    // A program that cannot be started is reported to the caller as false, as well as in the log.
    EXPECT_FALSE(launchDetached("/nonexistent/opener", {"https://example.com"}));
    EXPECT_TRUE(log::contains("cannot start /nonexistent/opener"));
}

TEST(Device, SystemMemoryComesFromMeminfo) {
    test::TempDir dir;
    struct Case {
        const char* text;
        int mb;
    };
    // Kilobytes are divided by 1024 and rounded down: 8046084 / 1024 is 7857.5, giving 7857. The
    // MemTotal line may stand anywhere in the file, and a missing or unreadable figure gives 0.
    const Case cases[] = {
        {"MemTotal:        8046084 kB\nMemFree:  1 kB\n", 7857},
        {"MemFree:  1 kB\nMemTotal: 4194304 kB\n", 4096},
        {"MemTotal: lots\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The file is written before the device is installed, so the row holds whether the figure
        // is read at installation or on request.
        test::writeFile(dir / "meminfo", c.text);
        Engine e;
        DeviceSettings s;
        s.meminfo = dir / "meminfo";
        EXPECT_EQ(installDevice(e, s).systemMemoryMB(), c.mb);
    }
    Engine e;
    EXPECT_GT(installDevice(e).systemMemoryMB(), 0) << "this machine's own /proc/meminfo";
    EXPECT_EQ(e.service<Device>().graphicsMemoryMB(), 0);
}

TEST(Device, OfflineForcesNoNetworkAndAnOverrideWinsOverEverything) {
    Engine e;
    DeviceSettings s;
    s.offline = true;
    Device& dev = installDevice(e, s);
    EXPECT_EQ(dev.reachability(), NetworkReachability::NotReachable);
    // The override beats the offline setting in both directions; passing nullopt removes it, and
    // offline counts again.
    dev.overrideReachability(NetworkReachability::ViaCarrierData);
    EXPECT_TRUE(dev.reachable());
    dev.overrideReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(dev.reachable());
    dev.overrideReachability(std::nullopt);
    EXPECT_FALSE(dev.reachable());
}

TEST(Device, QualityLevelsZeroToThreeAreKeptOthersIgnored) {
    Engine e;
    Device& dev = installDevice(e);
    std::vector<int> told;
    dev.onQualityChanged([&](int level, bool) { told.push_back(level); });
    // The order ends on 2, which is the level that must survive the two bad values below.
    for (int level : {0, 3, 1, 2}) {
        dev.setQualityLevel(level);
        EXPECT_EQ(dev.qualityLevel(), level);
    }
    log::clearRecent();
    // 4 and -1 lie just outside the accepted range on either side.
    dev.setQualityLevel(4);
    dev.setQualityLevel(-1);
    EXPECT_EQ(dev.qualityLevel(), 2);
    EXPECT_TRUE(log::contains("quality level 4 ignored"));
    // The listener heard the four accepted levels in order and nothing for the ignored ones.
    EXPECT_EQ(told, (std::vector<int>{0, 3, 1, 2}));
}

TEST(Device, FrameRateSleepAndQuitReachTheEngine) {
    Engine e;
    Device& dev = installDevice(e);
    dev.setTargetFrameRate(30);
    EXPECT_EQ(e.time().targetFrameRate, 30);
    dev.setSleepTimeout(sleep_timeout::NeverSleep);
    EXPECT_EQ(dev.sleepTimeout(), sleep_timeout::NeverSleep);
    EXPECT_FALSE(e.quitRequested());
    // Quitting only raises a request on the engine; the call returns and the test carries on.
    dev.quit();
    EXPECT_TRUE(e.quitRequested());
}

}  // namespace
}  // namespace cl
