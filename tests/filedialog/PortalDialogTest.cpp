// The portal path of the Linux file dialog against a stand-in portal on a
// session bus of the test's own: what it asks the portal, how it reads the
// answer, and that it falls back to our own dialog (here a probe) when no
// portal takes the request. Skipped where dbus-daemon is not installed.
#include "PrivateBus.h"
#include "StandInPortal.h"

#include "filedialog/LinuxFileDialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using namespace zelvar::filedialog;
using namespace FileDialogTest;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Stands in for our own dialog: records what it was asked and answers when
// the test says so.
struct FallbackProbe
{
    // Whether it cannot open (no display, say).
    bool refuse = false;
    // Counts the fallback's successful opens, when the last one happened, the request it got and
    // the callback it must answer through.
    int opens = 0;
    Clock::time_point openedAt;
    FileDialogRequest request;
    FileDialogDone done;
};

// Lets the test act as the fallback dialog: it keeps the request and callback in the shared probe
// and refuses to open when told to.
class ProbeDialog : public IFileDialog
{
public:
    explicit ProbeDialog(FallbackProbe& p) : probe(p) {}
    bool open(const FileDialogRequest& request, FileDialogDone done) override
    {
        if (probe.refuse)
            return false;
        ++probe.opens;
        probe.openedAt = Clock::now();
        probe.request = request;
        probe.done = std::move(done);
        return true;
    }
    void poll() override {}
    // Open exactly while the probe holds a callback, so clearing probe.done closes it.
    bool isOpen() const override { return static_cast<bool>(probe.done); }
    void cancel() override { probe.done = nullptr; }

private:
    FallbackProbe& probe;
};

// The parent handle 0x1a2b3c is expected to reach the portal as "x11:1a2b3c", lowercase hex
// without a prefix.
FileDialogRequest audioRequest()
{
    FileDialogRequest request;
    request.title = "Load a cabinet impulse response";
    request.folder = "/home/ana/Impulses/Caixa 2";
    request.filters = {{"Audio files", {"*.wav", "*.aif", "*.aiff", "*.flac"}}, {"Everything", {"*"}}};
    request.parentWindow = 0x1a2b3c;
    return request;
}

class PortalDialog : public ::testing::Test
{
protected:
    // Skipped without dbus-daemon. The session bus variable is pointed at the private bus, and the
    // dialog's fallback factory builds a ProbeDialog on the fixture's probe.
    void SetUp() override
    {
        if (!PrivateBus::available())
            GTEST_SKIP() << "dbus-daemon is not installed";
        bus = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus->isRunning()) << bus->error();
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            savedAddress = old;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
        dialog = std::make_unique<LinuxFileDialog>([this] { return std::make_unique<ProbeDialog>(probe); });
    }
    void TearDown() override
    {
        // The dialog goes before the bus address is restored.
        dialog.reset();
        if (savedAddress)
            setenv("DBUS_SESSION_BUS_ADDRESS", savedAddress->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    // Opens the dialog on `request`; the answer lands in `answer`.
    void open(const FileDialogRequest& request)
    {
        answers = 0;
        answer.reset();
        ASSERT_TRUE(dialog->open(request, [this](std::optional<std::string> path) {
            ++answers;
            answer = std::move(path);
        }));
    }
    // Polls as an owner's timer would (faster, to keep the tests short)
    // until `until` holds; false when the time ran out.
    bool pollUntil(const std::function<bool()>& until, std::chrono::milliseconds timeout = 5s)
    {
        // Each round calls poll() and then sleeps 5 ms.
        const auto end = Clock::now() + timeout;
        while (!until())
        {
            if (Clock::now() > end)
                return false;
            dialog->poll();
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    std::unique_ptr<PrivateBus> bus;
    std::optional<std::string> savedAddress;
    FallbackProbe probe;
    std::unique_ptr<LinuxFileDialog> dialog;
    int answers = 0;
    std::optional<std::string> answer;
};

TEST_F(PortalDialog, ChoosesTheFileOfTheResponseAndAsksAsThePortalWants)
{
    StandInPortal::Behaviour behaviour;
    // Response 0 with one URI: the dialog answers with the decoded path and never opens the
    // fallback.
    behaviour.response = 0u;
    behaviour.uris = {"file:///home/ana/Impulses/Caixa%202/Fr%C3%BChling%20%E2%80%93%20V30%20%231.wav"};
    StandInPortal portal(bus->address(), behaviour);
    ASSERT_TRUE(portal.isReady());

    open(audioRequest());
    ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::optional<std::string>("/home/ana/Impulses/Caixa 2/Frühling – V30 #1.wav"));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(probe.opens, 0);

    const auto calls = portal.calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& call = calls[0];
    // The portal receives three arguments: parent window, title and an options dictionary.
    EXPECT_EQ(call.signature, "ssa{sv}");
    EXPECT_EQ(call.parentWindow, "x11:1a2b3c");
    EXPECT_EQ(call.title, "Load a cabinet impulse response");
    ASSERT_TRUE(call.handleToken.has_value());
    EXPECT_FALSE(call.handleToken->empty());
    // The handle token is non-empty and uses only ASCII letters, digits and underscore.
    EXPECT_EQ(call.handleToken->find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
              std::string::npos)
        << *call.handleToken;
    EXPECT_EQ(call.modal, std::optional<bool>(true));
    EXPECT_EQ(call.multiple, std::optional<bool>(false));
    using Globs = std::vector<std::pair<uint32_t, std::string>>;
    ASSERT_EQ(call.filters.size(), 2u);
    EXPECT_EQ(call.filters[0].first, "Audio files");
    // Each glob travels as a pair whose first number is 0, in the order the filter lists it.
    EXPECT_EQ(call.filters[0].second, (Globs{{0, "*.wav"}, {0, "*.aif"}, {0, "*.aiff"}, {0, "*.flac"}}));
    EXPECT_EQ(call.filters[1].first, "Everything");
    EXPECT_EQ(call.filters[1].second, (Globs{{0, "*"}}));
    // The current folder is sent as bytes ending in a NUL, so the expected string carries one.
    EXPECT_EQ(call.currentFolder, std::optional<std::string>(std::string("/home/ana/Impulses/Caixa 2") + '\0'));

    // Again, from the same dialog: a new token; no parent window and no
    // folder give an empty parent and the home folder.
    FileDialogRequest plain;
    // 0xE9 alone is not valid UTF-8. The title is expected to arrive with that byte replaced by EF
    // BF BD, the UTF-8 form of the replacement character.
    plain.title = "Load \xE9"; // Latin-1, which D-Bus must never see
    const char* home = std::getenv("HOME");
    ASSERT_TRUE(home && *home == '/');
    open(plain);
    ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
    const auto again = portal.calls();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(again[1].handleToken, again[0].handleToken);
    EXPECT_EQ(again[1].parentWindow, "");
    EXPECT_EQ(again[1].title, "Load \xEF\xBF\xBD");
    EXPECT_TRUE(again[1].filters.empty());
    // With no folder in the request, the home folder from HOME is sent, again ending in a NUL.
    EXPECT_EQ(again[1].currentFolder, std::optional<std::string>(std::string(home) + '\0'));

    // A file to start from stands for its folder.
    char file[] = "/tmp/zelvar-start-XXXXXX";
    // mkstemp creates a real file, so the start folder is taken from a path that exists as a file.
    // The file is unlinked only after the dialog has answered.
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    close(fd);
    plain.folder = file;
    open(plain);
    ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
    unlink(file);
    ASSERT_EQ(portal.calls().size(), 3u);
    EXPECT_EQ(portal.calls()[2].currentFolder, std::optional<std::string>(std::string("/tmp") + '\0'));
}

TEST_F(PortalDialog, EveryOtherAnswerEndsWithoutAFile)
{
    struct Case
    {
        const char* what;
        uint32_t response;
        std::vector<std::string> uris;
    };
    // A nonzero response, or response 0 without a local file URI that decodes to a path, ends with
    // nullopt, and the fallback is never tried.
    const Case cases[] = {
        {"cancelled", 1, {}},
        {"ended otherwise", 2, {}},
        {"cancelled, with a file all the same", 1, {"file:///tmp/a.wav"}},
        {"chosen, without uris", 0, {}},
        {"chosen, not a local file", 0, {"https://example.org/a.wav"}},
        {"chosen, on another host", 0, {"file://studio/a.wav"}},
        {"chosen, a NUL in the path", 0, {"file:///tmp/a%00.wav"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        StandInPortal::Behaviour behaviour;
        behaviour.response = c.response;
        behaviour.uris = c.uris;
        StandInPortal portal(bus->address(), behaviour);
        ASSERT_TRUE(portal.isReady());
        open(audioRequest());
        ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
        EXPECT_EQ(answer, std::nullopt);
        EXPECT_FALSE(dialog->isOpen());
        EXPECT_EQ(probe.opens, 0);
    }
}

TEST_F(PortalDialog, FallsBackToOurOwnWhenNoPortalTakesTheRequest)
{
    struct Case
    {
        const char* what;
        bool busAddressExists;
        bool portalOnBus;
        StandInPortal::Behaviour::Reply reply;
        std::chrono::milliseconds earliest;
        std::chrono::milliseconds latest;
    };
    // Bounds on the time to fallback: an unreachable bus or missing portal falls back quickly, and
    // so does an error reply. With no reply at all, the dialog waits between 800 and 2500 ms.
    const Case cases[] = {
        {"no session bus", false, false, {}, 0ms, 300ms},
        {"no portal on the bus", true, false, {}, 0ms, 500ms},
        {"an error reply", true, true, StandInPortal::Behaviour::Reply::Error, 0ms, 500ms},
        // "About a second".
        {"no reply", true, true, StandInPortal::Behaviour::Reply::None, 800ms, 2500ms},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The probe is reset and the bus variable set anew for each case, since the cases differ
        // in both.
        probe = FallbackProbe();
        setenv("DBUS_SESSION_BUS_ADDRESS", c.busAddressExists ? bus->address().c_str() : "unix:path=/nonexistent/bus", 1);
        std::unique_ptr<StandInPortal> portal;
        if (c.portalOnBus)
        {
            StandInPortal::Behaviour behaviour;
            behaviour.reply = c.reply;
            portal = std::make_unique<StandInPortal>(bus->address(), behaviour);
            ASSERT_TRUE(portal->isReady());
        }
        const auto start = Clock::now();
        open(audioRequest());
        ASSERT_TRUE(pollUntil([&] { return probe.opens > 0; }));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        EXPECT_EQ(probe.opens, 1);
        EXPECT_EQ(probe.request.title, "Load a cabinet impulse response");
        EXPECT_EQ(probe.request.folder, "/home/ana/Impulses/Caixa 2");
        // The fallback receives the request unchanged, parent window included.
        EXPECT_EQ(probe.request.filters, audioRequest().filters);
        EXPECT_EQ(probe.request.parentWindow, 0x1a2b3cu);
        // While the fallback holds its callback, the dialog counts as open and has not answered.
        EXPECT_TRUE(dialog->isOpen());
        EXPECT_EQ(answers, 0);

        // Our dialog's answer is the dialog's answer, once.
        auto done = std::move(probe.done);
        // The probe gives up the callback before it is called, so the probe already reads closed
        // when the answer goes through. After one poll() the answer has reached the test's
        // callback exactly once.
        probe.done = nullptr;
        done(std::string("/tmp/chosen.wav"));
        dialog->poll();
        EXPECT_EQ(answers, 1);
        EXPECT_EQ(answer, std::optional<std::string>("/tmp/chosen.wav"));
        EXPECT_FALSE(dialog->isOpen());
    }
}

TEST_F(PortalDialog, FailsCleanlyWhenOurOwnCannotOpenEither)
{
    probe.refuse = true;
    // Nothing to ask at all: open() says so.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // With no bus and a fallback that refuses, open() itself returns false and the dialog is not
    // open.
    EXPECT_FALSE(dialog->open(audioRequest(), [this](std::optional<std::string>) { ++answers; }));
    EXPECT_FALSE(dialog->isOpen());

    // Found out later: the dialog ends without a file.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
    // The bus is reachable but has no portal, so the failure shows only when the fallback refuses
    // later; the dialog then answers nullopt once.
    open(audioRequest());
    ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(PortalDialog, CancelClosesThePortalsRequestAndReportsNothing)
{
    StandInPortal::Behaviour behaviour;
    behaviour.response.reset();
    behaviour.responseFirst = false;
    StandInPortal portal(bus->address(), behaviour);
    ASSERT_TRUE(portal.isReady());
    open(audioRequest());
    // The portal never answers the request. Waiting 1500 ms, past the fallback's wait of roughly a
    // second, must neither open the fallback nor close the dialog.
    ASSERT_TRUE(pollUntil([&] { return !portal.calls().empty(); }));
    // Past the answer time: the portal has it, the player is choosing.
    ASSERT_FALSE(pollUntil([&] { return probe.opens > 0 || !dialog->isOpen(); }, 1500ms));

    // After cancel(), the dialog must ask the portal to close exactly the request path of the
    // first call, and must answer nothing.
    dialog->cancel();
    EXPECT_FALSE(dialog->isOpen());
    const std::string requestPath = portal.calls()[0].requestPath;
    const auto end = Clock::now() + 3s;
    while (portal.closedRequests().empty() && Clock::now() < end)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(portal.closedRequests(), std::vector<std::string>{requestPath});
    pollUntil([] { return false; }, 100ms);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(probe.opens, 0);
}

TEST_F(PortalDialog, ABusThatGoesAwayWhileThePlayerChoosesEndsWithoutAFile)
{
    StandInPortal::Behaviour behaviour;
    behaviour.response.reset();
    behaviour.responseFirst = false;
    auto portal = std::make_unique<StandInPortal>(bus->address(), behaviour);
    ASSERT_TRUE(portal->isReady());
    open(audioRequest());
    ASSERT_FALSE(pollUntil([&] { return probe.opens > 0 || !dialog->isOpen(); }, 1500ms));
    // Removing the portal and then the private bus while the request is pending must end the
    // dialog with nullopt, without trying the fallback.
    portal.reset();
    bus.reset();
    ASSERT_TRUE(pollUntil([&] { return answers > 0; }));
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(probe.opens, 0);
}

} // namespace
