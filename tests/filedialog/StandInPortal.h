#pragma once
// A stand-in for the desktop portal, on a bus of the test's own: it owns
// org.freedesktop.portal.Desktop, records every OpenFile call made to
// /org/freedesktop/portal/desktop with its options, and answers as told:
// with the request object's path and then the Response signal, with an
// error, or not at all. It runs on a thread of its own with a connection
// of its own.
//
// The Response is sent as a broadcast signal, which the bus delivers only
// to those who subscribed to it; and by default before the reply to
// OpenFile, so a caller that subscribes only after its call returns never
// hears it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace FileDialogTest {

class StandInPortal
{
public:
    struct Behaviour
    {
        enum class Reply
        {
            RequestPath, // the request object's path, as portals do
            Error,       // org.freedesktop.DBus.Error.Failed
            None         // never
        };
        Reply reply = Reply::RequestPath;
        // The Response to send (nothing: leave the dialog open).
        std::optional<uint32_t> response = 0u;
        std::vector<std::string> uris;
        // Send the Response before the reply to OpenFile.
        bool responseFirst = true;
    };

    struct Call
    {
        std::string sender;
        std::string signature;
        std::string parentWindow;
        std::string title;
        std::optional<std::string> handleToken;
        std::optional<bool> modal;
        std::optional<bool> multiple;
        // (name, [(kind, pattern)])
        std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, std::string>>>> filters;
        // The raw bytes, with whatever ends them.
        std::optional<std::string> currentFolder;
        // The path the request object has for this caller and token.
        std::string requestPath;
    };

    StandInPortal(const std::string& busAddress, Behaviour behaviour);
    ~StandInPortal();
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    // Whether it owns the portal's name on the bus.
    bool isReady() const { return ready_; }
    std::vector<Call> calls() const;
    // The paths of request objects someone called Close on.
    std::vector<std::string> closedRequests() const;

private:
    void run();
    void handleOpenFile(DBusMessage* call);

    Behaviour behaviour_;
    DBusConnection* connection_ = nullptr;
    bool ready_ = false;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<std::string> closed_;
    std::thread thread_;
};

} // namespace FileDialogTest
