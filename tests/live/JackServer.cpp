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
, sampleRate_(sampleRate)
, period_(period)
, logFolder_(logFolder)
{
    ready_ = launch();
}

bool JackServer::launch()
{
    process_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"jackd", "-S", "-n", name_, "-d", "dummy", "-r", std::to_string(sampleRate_), "-p",
                                 std::to_string(period_)},
        std::vector<std::pair<std::string, std::string>>{}, logFolder_ + "/jackd-" + name_ + ".out",
        logFolder_ + "/jackd-" + name_ + ".err");
    return process_->started() &&
           waitUntil([&] { return !process_->running() || answers(name_); }, std::chrono::seconds(20)) &&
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
    // A killed server stays in JACK's registry of servers, which has eight
    // places, until a server of the same name starts again: start one and
    // end it cleanly, so that no place is lost.
    if (launch())
    {
        process_->signal(SIGTERM);
        process_->wait(std::chrono::seconds(10), status);
    }
    ready_ = false;
    // The semaphores of its clients stay behind too; they carry its name.
    std::error_code ec;
    const std::string mark = "_" + name_ + "_";
    for (const auto& entry : fs::directory_iterator("/dev/shm", ec))
        if (entry.path().filename().string().find(mark) != std::string::npos)
            fs::remove(entry.path(), ec);
}

} // namespace livetest
