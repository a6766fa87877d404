#include "JackServer.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace livetest {

namespace fs = std::filesystem;

namespace {

void quiet(const char*) {}

bool answers(const std::string& name)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    jack_client_t* c = jack_client_open("zelvar-test-ping", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                        &status, name.c_str());
    if (!c)
        return false;
    jack_client_close(c);
    return true;
}

} // namespace

bool jackdAvailable()
{
    return ::access("/usr/bin/jackd", X_OK) == 0;
}

JackServer::JackServer(const std::string& name, int sampleRate, int period, const std::string& logFolder)
: name_(name)
{
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-n", name, "-d", "dummy", "-r", std::to_string(sampleRate), "-p",
                                 std::to_string(period)},
        std::vector<std::pair<std::string, std::string>>{}, logFolder + "/jackd-" + name + ".out",
        logFolder + "/jackd-" + name + ".err");
    ready_ = process_->started() &&
             waitUntil([&] { return !process_->running() || answers(name); }, std::chrono::seconds(20)) &&
             process_->running();
}

JackServer::~JackServer()
{
    if (process_ && process_->running())
    {
        process_->signal(SIGTERM);
        int status = 0;
        if (!process_->wait(std::chrono::seconds(10), status))
            process_->signal(SIGKILL);
    }
}

std::string JackServer::log() const
{
    return process_ ? process_->output() + process_->errors() : "";
}

void JackServer::kill()
{
    process_->signal(SIGKILL);
    int status = 0;
    process_->wait(std::chrono::seconds(10), status);
    // A killed server leaves its semaphores and sockets behind; they carry
    // its name, which no one else uses.
    std::error_code ec;
    const std::string mark = "_" + name_ + "_";
    for (const auto& root : {fs::path("/dev/shm"), fs::path("/dev/shm") / ("jack-" + std::to_string(::getuid()))})
        for (const auto& entry : fs::directory_iterator(root, ec))
            if (entry.path().filename().string().find(mark) != std::string::npos ||
                entry.path().filename().string() == name_)
                fs::remove_all(entry.path(), ec);
}

} // namespace livetest
