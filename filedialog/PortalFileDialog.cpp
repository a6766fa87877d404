#include "filedialog/PortalFileDialog.h"

#include "filedialog/FileUri.h"
#include "filedialog/FolderListing.h"
#include "filedialog/Utf8Text.h"

#include <dbus/dbus.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zelvar::filedialog {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kFileChooser = "org.freedesktop.portal.FileChooser";
constexpr const char* kRequest = "org.freedesktop.portal.Request";
// Messages handled per poll(); the rest waits for the next one.
constexpr int kMaxMessagesPerPoll = 64;

using Clock = std::chrono::steady_clock;

// Holds the one reference to a message.
class Message
{
public:
    explicit Message(DBusMessage* m) : message_(m) {}
    ~Message()
    {
        if (message_)
            dbus_message_unref(message_);
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    DBusMessage* get() const { return message_; }
    explicit operator bool() const { return message_ != nullptr; }

private:
    DBusMessage* message_;
};

// The last element of the request object's path: letters, digits and '_'
// only, as object paths want, and new for every request of the process.
std::string makeToken()
{
    static std::atomic<unsigned> counter{0};
    return "zelvar_" + std::to_string(static_cast<long>(getpid())) + "_" + std::to_string(++counter);
}

// Where the portal puts the request object for a caller and a token: our
// unique name without its ':' and with '_' for '.' (and, to be safe, for
// anything else an object path may not hold).
std::string requestPathFor(const std::string& uniqueName, const std::string& token)
{
    std::string sender;
    for (size_t i = uniqueName.size() && uniqueName[0] == ':' ? 1 : 0; i < uniqueName.size(); ++i)
    {
        const char c = uniqueName[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        sender += plain ? c : '_';
    }
    return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// "x11:<hex XID>" as the portal wants a parent window; "" for none.
std::string parentWindowHandle(uintptr_t window)
{
    if (window == 0)
        return "";
    char text[32];
    std::snprintf(text, sizeof(text), "x11:%lx", static_cast<unsigned long>(window));
    return text;
}

std::string matchRuleFor(const std::string& path)
{
    return std::string("type='signal',sender='") + kPortalName + "',path='" + path + "',interface='" + kRequest +
           "',member='Response'";
}

// ---- building messages ----------------------------------------------------
// libdbus refuses (and by default aborts on) strings that are not UTF-8, so
// every string we did not write ourselves goes through validUtf8.

bool appendString(DBusMessageIter* into, const std::string& text)
{
    const std::string valid = validUtf8(text);
    const char* chars = valid.c_str();
    return dbus_message_iter_append_basic(into, DBUS_TYPE_STRING, &chars);
}

// One entry of an a{sv}: the key and a variant of `signature` that `fill`
// writes.
template <class Fill>
bool appendOption(DBusMessageIter* dict, const char* key, const char* signature, Fill fill)
{
    DBusMessageIter entry, variant;
    if (!dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry))
        return false;
    bool ok = dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
              dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    if (ok)
    {
        ok = fill(&variant);
        ok = dbus_message_iter_close_container(&entry, &variant) && ok;
    }
    return dbus_message_iter_close_container(dict, &entry) && ok;
}

bool appendBoolOption(DBusMessageIter* dict, const char* key, bool value)
{
    return appendOption(dict, key, "b", [value](DBusMessageIter* variant) {
        const dbus_bool_t b = value ? TRUE : FALSE;
        return dbus_message_iter_append_basic(variant, DBUS_TYPE_BOOLEAN, &b);
    });
}

// a(sa(us)): each filter's name and its patterns, 0 marking a glob.
bool appendFilters(DBusMessageIter* variant, const FileDialogRequest& request)
{
    DBusMessageIter list;
    if (!dbus_message_iter_open_container(variant, DBUS_TYPE_ARRAY, "(sa(us))", &list))
        return false;
    bool ok = true;
    for (const auto& [name, patterns] : request.filters)
    {
        if (patterns.empty())
            continue;
        DBusMessageIter filter, globs;
        ok = ok && dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &filter);
        ok = ok && appendString(&filter, name);
        ok = ok && dbus_message_iter_open_container(&filter, DBUS_TYPE_ARRAY, "(us)", &globs);
        for (const auto& pattern : patterns)
        {
            DBusMessageIter glob;
            const dbus_uint32_t kind = 0;
            ok = ok && dbus_message_iter_open_container(&globs, DBUS_TYPE_STRUCT, nullptr, &glob);
            ok = ok && dbus_message_iter_append_basic(&glob, DBUS_TYPE_UINT32, &kind);
            ok = ok && appendString(&glob, pattern);
            ok = ok && dbus_message_iter_close_container(&globs, &glob);
        }
        ok = ok && dbus_message_iter_close_container(&filter, &globs);
        ok = ok && dbus_message_iter_close_container(&list, &filter);
        if (!ok)
            break;
    }
    return dbus_message_iter_close_container(variant, &list) && ok;
}

// ay: the folder's bytes (file names are bytes) and a closing NUL.
bool appendFolder(DBusMessageIter* variant, const std::string& folder)
{
    DBusMessageIter bytes;
    if (!dbus_message_iter_open_container(variant, DBUS_TYPE_ARRAY, "y", &bytes))
        return false;
    // Up to a NUL inside, which would end the path there anyway.
    std::string terminated(folder.c_str());
    terminated += '\0';
    const auto* data = reinterpret_cast<const unsigned char*>(terminated.data());
    const bool ok = dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, static_cast<int>(terminated.size()));
    return dbus_message_iter_close_container(variant, &bytes) && ok;
}

DBusMessage* makeOpenFile(const FileDialogRequest& request, const std::string& token)
{
    DBusMessage* message = dbus_message_new_method_call(kPortalName, kPortalPath, kFileChooser, "OpenFile");
    if (!message)
        return nullptr;
    DBusMessageIter args, options;
    dbus_message_iter_init_append(message, &args);
    bool ok = appendString(&args, parentWindowHandle(request.parentWindow)) && appendString(&args, request.title) &&
              dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
    if (!ok)
    {
        dbus_message_unref(message);
        return nullptr;
    }
    ok = appendOption(&options, "handle_token", "s", [&token](DBusMessageIter* v) { return appendString(v, token); });
    ok = ok && appendBoolOption(&options, "modal", true);
    ok = ok && appendBoolOption(&options, "multiple", false);
    bool anyFilter = false;
    for (const auto& filter : request.filters)
        anyFilter = anyFilter || !filter.second.empty();
    if (anyFilter)
        ok = ok && appendOption(&options, "filters", "a(sa(us))",
                                [&request](DBusMessageIter* v) { return appendFilters(v, request); });
    // A file to start from stands for its folder (the portal opens
    // folders only).
    std::string folder = request.folder.empty() ? homeFolder() : request.folder;
    struct stat info{};
    if (stat(folder.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        folder = parentFolder(folder);
    if (!folder.empty())
        ok = ok && appendOption(&options, "current_folder", "ay",
                                [&folder](DBusMessageIter* v) { return appendFolder(v, folder); });
    ok = dbus_message_iter_close_container(&args, &options) && ok;
    if (!ok)
    {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

// ---- reading the answer ---------------------------------------------------

// The file of a Response signal (u response, a{sv} results): the first of
// the results' "uris" when the response is 0 (chosen) and it names a local
// file; nullopt for a cancel (1), an end of another kind (2) and anything
// that does not read as it should.
std::optional<std::string> chosenFile(DBusMessage* response)
{
    DBusMessageIter args;
    if (!dbus_message_iter_init(response, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return std::nullopt;
    dbus_uint32_t code = 2;
    dbus_message_iter_get_basic(&args, &code);
    if (code != 0 || !dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY ||
        dbus_message_iter_get_element_type(&args) != DBUS_TYPE_DICT_ENTRY)
        return std::nullopt;
    DBusMessageIter results;
    dbus_message_iter_recurse(&args, &results);
    for (; dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&results))
    {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse(&results, &entry);
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        const char* key = nullptr;
        dbus_message_iter_get_basic(&entry, &key);
        if (!key || std::string(key) != "uris" || !dbus_message_iter_next(&entry) ||
            dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse(&entry, &value);
        if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_ARRAY ||
            dbus_message_iter_get_element_type(&value) != DBUS_TYPE_STRING)
            return std::nullopt;
        DBusMessageIter uris;
        dbus_message_iter_recurse(&value, &uris);
        if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING)
            return std::nullopt;
        const char* uri = nullptr;
        dbus_message_iter_get_basic(&uris, &uri);
        return uri ? pathFromFileUri(uri) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------

struct PortalFileDialog::Impl
{
    enum class State
    {
        Closed,
        Registering, // Hello sent, waiting for our unique name
        Asking,      // OpenFile sent, waiting for the portal to take it
        Choosing,    // the portal has it; the player is choosing
        Answered,    // the result waits for the next poll()
        Unavailable  // no portal; onUnavailable waits for the next poll()
    };

    std::function<void()> onUnavailable;
    std::chrono::milliseconds answerTime;

    State state = State::Closed;
    DBusConnection* connection = nullptr;
    FileDialogRequest request;
    FileDialogDone done;
    std::optional<std::string> result;
    Clock::time_point deadline;
    std::string token;
    dbus_uint32_t helloSerial = 0;
    dbus_uint32_t openSerial = 0;
    // Where the Response comes from: the path we expect, and the one the
    // portal named in its reply (older portals chose their own).
    std::string requestPath;
    std::string handlePath;

    bool send(DBusMessage* message, dbus_uint32_t* serial = nullptr)
    {
        return message && connection && dbus_connection_send(connection, message, serial);
    }
    void subscribe(const std::string& path)
    {
        Message call(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "AddMatch"));
        if (!call)
            return;
        const std::string rule = matchRuleFor(path);
        const char* chars = rule.c_str();
        dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &chars, DBUS_TYPE_INVALID);
        dbus_message_set_no_reply(call.get(), TRUE);
        send(call.get());
    }

    void handle(DBusMessage* message);
    void onHello(DBusMessage* reply);
    void onOpenFileReply(DBusMessage* reply);
    void finish(std::optional<std::string> path)
    {
        result = std::move(path);
        state = State::Answered;
    }
    void giveUp() { state = State::Unavailable; }
    // Ends the conversation with the bus; with `closeRequest`, first asks
    // the portal to close a dialog it may be showing.
    void disconnect(bool closeRequest);
};

void PortalFileDialog::Impl::handle(DBusMessage* message)
{
    const int type = dbus_message_get_type(message);
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected"))
    {
        if (state == State::Choosing)
            finish(std::nullopt);
        else
            giveUp();
        return;
    }
    if (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)
    {
        const dbus_uint32_t serial = dbus_message_get_reply_serial(message);
        if (state == State::Registering && serial == helloSerial)
            onHello(message);
        else if (state == State::Asking && serial == openSerial)
            onOpenFileReply(message);
        return;
    }
    // The answer may come before the reply to OpenFile is read.
    if ((state == State::Asking || state == State::Choosing) && dbus_message_is_signal(message, kRequest, "Response"))
    {
        const char* path = dbus_message_get_path(message);
        if (path && (requestPath == path || handlePath == path))
            finish(chosenFile(message));
    }
}

void PortalFileDialog::Impl::onHello(DBusMessage* reply)
{
    const char* name = nullptr;
    if (dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) || !name || !*name)
        return giveUp();
    dbus_bus_set_unique_name(connection, name);
    token = makeToken();
    requestPath = requestPathFor(name, token);
    // Listen first, then ask.
    subscribe(requestPath);
    Message call(makeOpenFile(request, token));
    if (!send(call.get(), &openSerial))
        return giveUp();
    state = State::Asking;
}

void PortalFileDialog::Impl::onOpenFileReply(DBusMessage* reply)
{
    const char* handle = nullptr;
    if (dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
        !dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID) || !handle)
        return giveUp();
    handlePath = handle;
    if (handlePath != requestPath)
        subscribe(handlePath);
    state = State::Choosing;
}

void PortalFileDialog::Impl::disconnect(bool closeRequest)
{
    if (!connection)
        return;
    if (closeRequest && dbus_connection_get_is_connected(connection))
    {
        const std::string& path = handlePath.empty() ? requestPath : handlePath;
        Message call(path.empty() ? nullptr : dbus_message_new_method_call(kPortalName, path.c_str(), kRequest, "Close"));
        if (call)
        {
            dbus_message_set_no_reply(call.get(), TRUE);
            send(call.get());
            // Hands it to the socket without waiting; the portal also
            // closes what a caller that leaves the bus had asked for.
            dbus_connection_read_write(connection, 0);
        }
    }
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    connection = nullptr;
}

// ---------------------------------------------------------------------------

PortalFileDialog::PortalFileDialog(std::function<void()> onUnavailable, std::chrono::milliseconds answerTime)
: impl_(std::make_unique<Impl>())
{
    impl_->onUnavailable = std::move(onUnavailable);
    impl_->answerTime = answerTime;
}

PortalFileDialog::~PortalFileDialog()
{
    cancel();
}

std::string PortalFileDialog::sessionBusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return "";
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info{};
    if (stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return "";
    char* escaped = dbus_address_escape_value(socket.c_str());
    if (!escaped)
        return "";
    std::string result = std::string("unix:path=") + escaped;
    dbus_free(escaped);
    return result;
}

bool PortalFileDialog::open(const FileDialogRequest& request, FileDialogDone done)
{
    if (isOpen())
        return false;
    const std::string address = sessionBusAddress();
    if (address.empty())
        return false;
    DBusError error;
    dbus_error_init(&error);
    // Connecting to a local socket does not wait; the authentication and
    // the Hello go out as poll() reads and writes.
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), &error);
    dbus_error_free(&error);
    if (!connection)
        return false;
    dbus_connection_set_exit_on_disconnect(connection, FALSE);

    Impl& d = *impl_;
    d.connection = connection;
    d.request = request;
    d.done = std::move(done);
    d.result.reset();
    d.requestPath.clear();
    d.handlePath.clear();
    d.openSerial = 0;
    Message hello(dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    if (!d.send(hello.get(), &d.helloSerial))
    {
        d.disconnect(false);
        d.done = nullptr;
        return false;
    }
    d.state = Impl::State::Registering;
    d.deadline = Clock::now() + d.answerTime;
    dbus_connection_read_write(connection, 0);
    return true;
}

void PortalFileDialog::poll()
{
    Impl& d = *impl_;
    using State = Impl::State;
    if (d.connection && (d.state == State::Registering || d.state == State::Asking || d.state == State::Choosing))
    {
        // Reads and writes what the socket allows, without waiting.
        dbus_connection_read_write(d.connection, 0);
        for (int i = 0; i < kMaxMessagesPerPoll; ++i)
        {
            Message message(dbus_connection_pop_message(d.connection));
            if (!message)
                break;
            d.handle(message.get());
            if (d.state == State::Answered || d.state == State::Unavailable)
                break;
        }
        if (!dbus_connection_get_is_connected(d.connection) && d.state != State::Answered)
        {
            if (d.state == State::Choosing)
                d.finish(std::nullopt);
            else
                d.giveUp();
        }
        if ((d.state == State::Registering || d.state == State::Asking) && Clock::now() >= d.deadline)
            d.giveUp();
    }

    if (d.state == State::Answered)
    {
        d.disconnect(false);
        d.state = State::Closed;
        // Last: `done` may open the dialog again.
        auto done = std::move(d.done);
        d.done = nullptr;
        auto result = std::move(d.result);
        d.result.reset();
        if (done)
            done(std::move(result));
    }
    else if (d.state == State::Unavailable)
    {
        d.disconnect(true);
        d.state = State::Closed;
        d.done = nullptr;
        if (d.onUnavailable)
            d.onUnavailable();
    }
}

bool PortalFileDialog::isOpen() const
{
    return impl_->state != Impl::State::Closed;
}

void PortalFileDialog::cancel()
{
    Impl& d = *impl_;
    const bool asked = d.state == Impl::State::Asking || d.state == Impl::State::Choosing;
    d.disconnect(asked);
    d.state = Impl::State::Closed;
    d.done = nullptr;
    d.result.reset();
}

} // namespace zelvar::filedialog
