/*
 * Plays the portal's FileChooser on a private bus. The constructor opens a connection of its own,
 * claims the portal name and starts run() on a thread. run() pops each incoming message, passes
 * OpenFile calls on the portal path to handleOpenFile and records Close calls on any path.
 * handleOpenFile decodes the arguments and options into a Call and stores it under mutex_. It then
 * answers as behaviour_ says. The test thread sees calls_ and closed_ only through copies taken
 * under the same mutex. The destructor sets stop_ and joins the thread before it closes the
 * connection.
 */
#include "StandInPortal.h"

#include <dbus/dbus.h>

namespace FileDialogTest {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

// Drops the first character of the sender and turns dots into underscores: sender ":1.42" with
// token "t" gives "/org/freedesktop/portal/desktop/request/1_42/t".
std::string requestPath(const std::string& sender, const std::string& token)
{
    std::string part;
    for (size_t i = 1; i < sender.size(); ++i)
        part += sender[i] == '.' ? '_' : sender[i];
    return std::string(kPortalPath) + "/request/" + part + "/" + token;
}

std::string readString(DBusMessageIter* it)
{
    // A wrong type gives a visible marker instead of empty text, so a test can tell a mistyped
    // argument from an empty string.
    if (dbus_message_iter_get_arg_type(it) != DBUS_TYPE_STRING)
        return "<not a string>";
    const char* s = nullptr;
    dbus_message_iter_get_basic(it, &s);
    return s ? s : "";
}

// A key that is present but holds a non-boolean comes back as nullopt, the same as a missing key.
std::optional<bool> readBool(DBusMessageIter* variant)
{
    if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_BOOLEAN)
        return std::nullopt;
    dbus_bool_t b = FALSE;
    dbus_message_iter_get_basic(variant, &b);
    return b != FALSE;
}

void readOption(const std::string& key, DBusMessageIter* variant, StandInPortal::Call& call)
{
    const int type = dbus_message_iter_get_arg_type(variant);
    // Unknown keys are ignored; handle_token and current_folder are kept only when their value has
    // the expected type.
    if (key == "handle_token" && type == DBUS_TYPE_STRING)
        call.handleToken = readString(variant);
    else if (key == "modal")
        call.modal = readBool(variant);
    else if (key == "multiple")
        call.multiple = readBool(variant);
    else if (key == "current_folder" && type == DBUS_TYPE_ARRAY &&
             dbus_message_iter_get_element_type(variant) == DBUS_TYPE_BYTE)
    {
        DBusMessageIter bytes;
        dbus_message_iter_recurse(variant, &bytes);
        const unsigned char* data = nullptr;
        int count = 0;
        dbus_message_iter_get_fixed_array(&bytes, &data, &count);
        // All count bytes are kept, a terminating NUL included, so a test sees exactly how the
        // caller ended the folder.
        call.currentFolder = std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(count));
    }
    else if (key == "filters")
    {
        // The whole signature is checked first, so the fixed walk below (name, then an array of
        // (kind, pattern)) runs only on that exact layout.
        char* signature = dbus_message_iter_get_signature(variant);
        const bool right = signature && std::string(signature) == "a(sa(us))";
        dbus_free(signature);
        if (!right)
            return;
        DBusMessageIter list;
        dbus_message_iter_recurse(variant, &list);
        for (; dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&list))
        {
            DBusMessageIter filter, globs;
            dbus_message_iter_recurse(&list, &filter);
            std::pair<std::string, std::vector<std::pair<uint32_t, std::string>>> entry;
            entry.first = readString(&filter);
            dbus_message_iter_next(&filter);
            dbus_message_iter_recurse(&filter, &globs);
            for (; dbus_message_iter_get_arg_type(&globs) == DBUS_TYPE_STRUCT; dbus_message_iter_next(&globs))
            {
                DBusMessageIter glob;
                dbus_message_iter_recurse(&globs, &glob);
                dbus_uint32_t kind = 99;
                dbus_message_iter_get_basic(&glob, &kind);
                dbus_message_iter_next(&glob);
                entry.second.emplace_back(kind, readString(&glob));
            }
            call.filters.push_back(std::move(entry));
        }
    }
}

} // namespace

// If the open or the registration fails, it returns with no thread and ready_ false; the
// destructor still releases any connection that was opened.
StandInPortal::StandInPortal(const std::string& busAddress, Behaviour behaviour) : behaviour_(std::move(behaviour))
{
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(busAddress.c_str(), &error);
    if (!connection_ || !dbus_bus_register(connection_, &error))
    {
        dbus_error_free(&error);
        return;
    }
    // DO_NOT_QUEUE makes the request fail at once when another connection owns the name, instead
    // of queueing; only primary ownership counts as ready.
    const int owned =
        dbus_bus_request_name(connection_, kPortalName, DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    ready_ = owned == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    // The thread starts last, after behaviour_ and connection_ are set, and it runs even if the
    // name was not obtained.
    thread_ = std::thread([this] { run(); });
}

StandInPortal::~StandInPortal()
{
    // run checks stop_ between waits of at most 20 ms, so the join returns soon; a private
    // connection has to be closed before its last unref.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (connection_)
    {
        dbus_connection_close(connection_);
        dbus_connection_unref(connection_);
    }
}

// Copies under the lock, because run's thread may be appending at the same time.
std::vector<StandInPortal::Call> StandInPortal::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> StandInPortal::closedRequests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

void StandInPortal::run()
{
    // read_write blocks for at most 20 ms and returns false once the connection is lost, which
    // also ends the loop.
    while (!stop_ && dbus_connection_read_write(connection_, 20))
    {
        // Drains every queued message and unrefs each one; anything other than OpenFile or Close
        // gets no reply at all.
        while (DBusMessage* message = dbus_connection_pop_message(connection_))
        {
            if (dbus_message_is_method_call(message, "org.freedesktop.portal.FileChooser", "OpenFile") &&
                std::string(dbus_message_get_path(message)) == kPortalPath)
                handleOpenFile(message);
            else if (dbus_message_is_method_call(message, kRequest, "Close"))
            {
                std::lock_guard<std::mutex> lock(mutex_);
                closed_.push_back(dbus_message_get_path(message));
            }
            dbus_message_unref(message);
        }
    }
}

void StandInPortal::handleOpenFile(DBusMessage* message)
{
    Call call;
    call.sender = dbus_message_get_sender(message);
    call.signature = dbus_message_get_signature(message);
    DBusMessageIter args;
    // Arguments are read by position: parent window, title, then the a{sv} options. The signature
    // is stored so a test can check the types themselves.
    if (dbus_message_iter_init(message, &args))
    {
        call.parentWindow = readString(&args);
        dbus_message_iter_next(&args);
        call.title = readString(&args);
        dbus_message_iter_next(&args);
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY)
        {
            DBusMessageIter options;
            dbus_message_iter_recurse(&args, &options);
            for (; dbus_message_iter_get_arg_type(&options) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&options))
            {
                DBusMessageIter entry, variant;
                dbus_message_iter_recurse(&options, &entry);
                const std::string key = readString(&entry);
                dbus_message_iter_next(&entry);
                dbus_message_iter_recurse(&entry, &variant);
                readOption(key, &variant, call);
            }
        }
    }
    // Without a handle_token, "t" serves as the token in the path.
    call.requestPath = requestPath(call.sender, call.handleToken.value_or("t"));
    {
        // The call is recorded before any reply is sent, so it is already visible once the caller
        // has its answer.
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(call);
    }

    // Reply::None sends nothing and leaves the caller to its own timeout. Error sends a Failed
    // error. Otherwise the method return carries the request path as an object path.
    auto sendReply = [&] {
        if (behaviour_.reply == Behaviour::Reply::None)
            return;
        DBusMessage* reply = nullptr;
        if (behaviour_.reply == Behaviour::Reply::Error)
            reply = dbus_message_new_error(message, DBUS_ERROR_FAILED, "the stand-in refuses");
        else
        {
            reply = dbus_message_new_method_return(message);
            const char* path = call.requestPath.c_str();
            dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID);
        }
        dbus_connection_send(connection_, reply, nullptr);
        dbus_message_unref(reply);
    };
    // Sent only when a response code is set and the reply names a request path. It is a signal
    // from that path carrying the code and a results dictionary. The dictionary holds "uris" (as)
    // only when URIs were given and is otherwise empty.
    auto sendResponse = [&] {
        if (!behaviour_.response || behaviour_.reply != Behaviour::Reply::RequestPath)
            return;
        DBusMessage* signal = dbus_message_new_signal(call.requestPath.c_str(), kRequest, "Response");
        DBusMessageIter out, results, entry, variant, uris;
        dbus_message_iter_init_append(signal, &out);
        const dbus_uint32_t code = *behaviour_.response;
        dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &code);
        dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
        if (!behaviour_.uris.empty())
        {
            const char* key = "uris";
            dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
            dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
            dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
            for (const auto& uri : behaviour_.uris)
            {
                const char* u = uri.c_str();
                dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &u);
            }
            dbus_message_iter_close_container(&variant, &uris);
            dbus_message_iter_close_container(&entry, &variant);
            dbus_message_iter_close_container(&results, &entry);
        }
        dbus_message_iter_close_container(&out, &results);
        dbus_connection_send(connection_, signal, nullptr);
        dbus_message_unref(signal);
    };
    // The order decides which of the two messages reaches the caller's connection first.
    if (behaviour_.responseFirst)
    {
        sendResponse();
        sendReply();
    }
    else
    {
        sendReply();
        sendResponse();
    }
    // Pushes both messages out before the thread goes back to waiting.
    dbus_connection_flush(connection_);
}

} // namespace FileDialogTest
