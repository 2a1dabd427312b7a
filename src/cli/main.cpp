#include "cli/command.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Only what this program's own commands and --version take: everything else, the overview and every usage error
// included, is the whole tool's to answer.
bool RunsHere(const std::vector<std::string>& args)
{
    std::size_t at = 0;
    while (at < args.size() && (args[at] == "-q" || args[at] == "--quiet"))
        ++at;
    if (at == args.size())
        return false;
    if (args[at] == "-V" || args[at] == "--version")
        return at + 1 == args.size();
    for (const Command* c : Commands()) {
        if (c->name() == args[at])
            return true;
    }
    return false;
}

std::string WholeTool()
{
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= self.size())
        return {};
    self.resize(static_cast<std::size_t>(n));
    return self.substr(0, self.rfind('/') + 1) + VELBRANT_FULL_TOOL;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!RunsHere(args)) {
        const std::string tool = WholeTool();
        if (!tool.empty())
            ::execv(tool.c_str(), argv);
        std::cerr << "velbrant-cli: cannot start " << (tool.empty() ? std::string(VELBRANT_FULL_TOOL) : tool) << ": "
                  << std::strerror(tool.empty() ? ENOENT : errno) << '\n';
        return kExitFailed;
    }
    // The locale the whole tool's Qt takes from the environment: the password's date separator follows it.
    std::setlocale(LC_ALL, "");
    CliIO io{std::cin, std::cout, std::cerr, false, ::isatty(STDIN_FILENO) == 1, ::isatty(STDOUT_FILENO) == 1};
    const int rc = RunCli(args, io);
    std::cout.flush();
    return rc;
}
