#include "ChildProcess.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace livetest {

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::pair<std::string, std::string>>& env, const std::string& outPath,
                           const std::string& errPath)
: outPath_(outPath)
, errPath_(errPath)
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
        variables[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
        envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = -1;
    if (posix_spawnp(&child, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0)
        pid_ = child;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (started() && !exited_)
    {
        ::kill(pid_, SIGKILL);
        reap(0);
    }
}

bool ChildProcess::reap(int options)
{
    if (exited_)
        return true;
    int raw = 0;
    if (::waitpid(pid_, &raw, options) != pid_)
        return false;
    exited_ = true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1;
    return true;
}

bool ChildProcess::running()
{
    return started() && !reap(WNOHANG);
}

void ChildProcess::signal(int signal)
{
    if (running())
        ::kill(pid_, signal);
}

bool ChildProcess::wait(std::chrono::milliseconds timeout, int& status)
{
    if (!started())
        return false;
    if (!waitUntil([&] { return reap(WNOHANG); }, timeout))
        return false;
    status = status_;
    return true;
}

std::string ChildProcess::output() const
{
    return readFile(outPath_);
}

std::string ChildProcess::errors() const
{
    return readFile(errPath_);
}

} // namespace livetest
