#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Unprivileged on Debian: root reads and writes whatever the permissions say, so the permission rows run as nobody.
inline constexpr uid_t kNobody = 65534;

struct ChildRun
{
    bool exited = false;    // the child ran body to its end
    std::string output;     // what body returned, or why the child failed
    long peakGrowthKiB = 0; // how far the child's peak resident size rose above its size before body
};

inline long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// What the child may use: a body that hangs is killed when the timeout runs out, so the test fails instead of the run.
struct ChildLimits
{
    rlim_t addressSpaceBytes = 0;     // RLIMIT_AS of the child, as prlimit --as sets it; 0: none
    rlim_t processes = RLIM_INFINITY; // RLIMIT_NPROC: 0 lets no thread start (only as nobody; root is exempt)
    unsigned timeoutSeconds = 0;
};

inline bool ApplyLimits(const ChildLimits& limits)
{
    if (limits.addressSpaceBytes != 0) {
        const rlimit space{limits.addressSpaceBytes, limits.addressSpaceBytes};
        if (setrlimit(RLIMIT_AS, &space) != 0)
            return false;
    }
    if (limits.processes != RLIM_INFINITY) {
        const rlimit processes{limits.processes, limits.processes};
        if (setrlimit(RLIMIT_NPROC, &processes) != 0)
            return false;
    }
    if (limits.timeoutSeconds != 0)
        alarm(limits.timeoutSeconds);
    return true;
}

// The child's address space now, for a limit a little above it.
inline rlim_t AddressSpaceBytes()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

// Limits under which threads cannot start: none may (as nobody), or the address space has room for what the work
// needs (workBytes) and no stack more, or a few only. Under AddressSanitizer, which reserves more address space than
// these allow, the first alone.
struct NamedLimits
{
    const char* what;
    ChildLimits limits;
};

inline std::vector<NamedLimits> ThreadStartLimits(rlim_t workBytes = 0)
{
    std::vector<NamedLimits> rows{{"no thread may start", {0, 0, 60}}};
#if !defined(__SANITIZE_ADDRESS__)
    const rlim_t now = AddressSpaceBytes() + workBytes;
    rows.push_back({"no room for a stack", {now + (rlim_t{4} << 20), RLIM_INFINITY, 60}});
    rows.push_back({"room for a few stacks", {now + (rlim_t{20} << 20), RLIM_INFINITY, 60}});
#else
    (void)workBytes;
#endif
    return rows;
}

// Runs body in a forked child (as nobody when asked and running as root) and hands back its result. The child
// leaves through _exit: no destructors, no leak check of the copy of the parent it is.
inline ChildRun RunInChild(const std::function<std::string()>& body, bool asNobody, const ChildLimits& limits = {})
{
    int channel[2];
    if (pipe(channel) != 0)
        return {false, "pipe failed", 0};
    const pid_t pid = fork();
    if (pid < 0)
        return {false, "fork failed", 0};
    if (pid == 0) {
        close(channel[0]);
        std::string result;
        char status = 'E';
        if (asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            result = "could not become nobody";
        } else if (!ApplyLimits(limits)) {
            result = "could not set the limits";
        } else {
            const long before = ResidentKiB();
            result = body();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long growth = usage.ru_maxrss - before;
            result = std::to_string(growth) + "\n" + result;
            status = 'X';
        }
        std::string message = std::string(1, status) + result;
        for (std::size_t done = 0; done < message.size();) {
            const ssize_t n = write(channel[1], message.data() + done, message.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ChildRun run;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return {false, "the child ran out of time", 0};
    if (message.empty() || !WIFEXITED(status))
        return {false, "the child died (status " + std::to_string(status) + ")", 0};
    run.exited = message[0] == 'X';
    message.erase(0, 1);
    if (run.exited) {
        const std::size_t newline = message.find('\n');
        run.peakGrowthKiB = std::stol(message.substr(0, newline));
        message.erase(0, newline + 1);
    }
    run.output = message;
    return run;
}
