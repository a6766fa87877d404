#include "PipeWireServer.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace livetest {

namespace fs = std::filesystem;

namespace {

void quiet(const char*) {}

// How many of the server's ports belong to clients whose name is one of
// `names`.
std::size_t portsOf(const std::vector<PipeWireNode>& nodes)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    jack_client_t* c = jack_client_open("zelvar-test-ping", JackNoStartServer, &status);
    if (!c)
        return 0;
    std::size_t found = 0;
    if (const char** names = jack_get_ports(c, nullptr, nullptr, 0))
    {
        for (const char** n = names; *n; ++n)
            for (const auto& node : nodes)
                if (std::string(*n).rfind(node.name + ":", 0) == 0)
                    ++found;
        jack_free(names);
    }
    jack_client_close(c);
    return found;
}

// Signals the program whose pid the session wrote to `file`, if that pid
// is still the program (a pid can be taken again by another process).
void signalProgram(const fs::path& file, const std::string& program, int signal)
{
    std::ifstream in(file);
    int pid = 0;
    in >> pid;
    std::ifstream commFile("/proc/" + std::to_string(pid) + "/comm");
    std::string comm;
    std::getline(commFile, comm);
    if (pid > 0 && comm == program)
        ::kill(pid, signal);
}

} // namespace

bool pipeWireAvailable()
{
    for (const char* program : {"/usr/bin/pipewire", "/usr/bin/wireplumber", "/usr/bin/pw-jack", "/usr/bin/dbus-run-session"})
        if (::access(program, X_OK) != 0)
            return false;
    return true;
}

PipeWireServer::PipeWireServer(const std::string& folder, const std::vector<PipeWireNode>& nodes)
: folder_(folder)
{
    const fs::path runtime = fs::path(folder) / "runtime";
    const fs::path config = fs::path(folder) / "config";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directories(config / "pipewire" / "pipewire.conf.d");
    {
        // Two channels each, as a stereo interface or the desktop's
        // default devices have.
        std::ofstream conf(config / "pipewire" / "pipewire.conf.d" / "zelvar-test.conf");
        conf << "context.properties = { default.clock.rate = 48000 }\ncontext.objects = [\n";
        for (const auto& node : nodes)
            conf << "  { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"" << node.name
                 << "\" node.description = \"" << node.name << "\" media.class = \"" << node.mediaClass
                 << "\" audio.position = \"FL,FR\" audio.rate = 48000 } }\n";
        conf << "]\n";
    }
    // This process and everything it starts find this server only.
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("PIPEWIRE_RUNTIME_DIR", runtime.c_str(), 1);
    ::unsetenv("PIPEWIRE_REMOTE");

    // WirePlumber gives the null nodes their ports; started before the
    // daemon listens, it gives up at once.
    const std::string script = "cd \"$0\" || exit 1; pipewire & echo $! > pipewire.pid; "
                               "i=0; while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && [ $i -lt 400 ]; do "
                               "sleep 0.05; i=$((i+1)); done; "
                               "wireplumber & echo $! > wireplumber.pid; wait";
    session_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-run-session", "--", "sh", "-c", script, folder},
        std::vector<std::pair<std::string, std::string>>{{"XDG_CONFIG_HOME", config.string()},
                                                         {"XDG_RUNTIME_DIR", runtime.string()},
                                                         {"PIPEWIRE_RUNTIME_DIR", runtime.string()}},
        folder + "/pipewire.out", folder + "/pipewire.err");
    // Each node has four ports (two in, two out).
    ready_ = session_->started() &&
             waitUntil([&] { return !session_->running() || portsOf(nodes) == 4 * nodes.size(); },
                       std::chrono::seconds(20)) &&
             session_->running();
}

PipeWireServer::~PipeWireServer()
{
    for (const char* program : {"wireplumber", "pipewire"})
        signalProgram(fs::path(folder_) / (std::string(program) + ".pid"), program, SIGTERM);
    int status = 0;
    if (session_ && !session_->wait(std::chrono::seconds(10), status))
        session_->signal(SIGKILL);
}

std::string PipeWireServer::log() const
{
    return session_ ? session_->output() + session_->errors() : "";
}

void PipeWireServer::killDaemon()
{
    signalProgram(fs::path(folder_) / "pipewire.pid", "pipewire", SIGKILL);
}

} // namespace livetest
