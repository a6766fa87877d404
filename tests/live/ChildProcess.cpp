/*
 * Starts a program with fork and exec, with stdin from /dev/null, stdout and stderr in files, and
 * the current environment merged with the caller's overrides. It keeps the child's pid, and the
 * SIGTERM parent-death signal ties the child's life to this process. reap is the one place that
 * collects the child; it caches the exit status, so running, wait and the destructor can each call
 * it in any order. output and errors read the files afresh on every call, so they show whatever
 * the child has written so far.
 */
#include "ChildProcess.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sys/prctl.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace livetest {

namespace {

// A file that cannot be opened, or is empty, gives an empty string.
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
    // A map, so a name in `env` replaces the inherited value, and the child's environment comes
    // out sorted by name.
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e)
    {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        // Entries without '=' are dropped.
        if (eq != std::string::npos)
            variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env)
        variables[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : variables)
        envStrings.push_back(name + "=" + value);
    // These pointers point into envStrings and args, which must outlive the execvpe call below.
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args)
        argp.push_back(a.data());
    argp.push_back(nullptr);

    // fork and exec rather than posix_spawn: the child must end with the
    // test. A test that crashes or is killed takes its servers and programs
    // along (SIGTERM, which lets a JACK server unregister itself) instead of
    // leaving them running.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would ever come, so the child
        // gives up.
        if (::getppid() != parent)
            ::_exit(127);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0)
            ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // A failed fork leaves pid_ at -1, so started() is false and nothing is ever signalled or
    // waited for.
    if (child > 0)
        pid_ = child;
}

ChildProcess::~ChildProcess()
{
    if (started() && !exited_)
    {
        ::kill(pid_, SIGKILL);
        // A blocking wait, so the killed child is collected before the object goes.
        reap(0);
    }
}

bool ChildProcess::reap(int options)
{
    if (exited_)
        return true;
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and -1 on error; both count as not
    // exited.
    if (::waitpid(pid_, &raw, options) != pid_)
        return false;
    exited_ = true;
    // A child killed by SIGTERM (15) gives -15; a normal exit(2) gives 2.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : WIFSIGNALED(raw) ? -WTERMSIG(raw) : -1;
    return true;
}

bool ChildProcess::running()
{
    // Polling here also collects a child that has just exited.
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
