#include "cli/command.h"

#include <algorithm>
#include <ostream>

namespace {
std::vector<std::unique_ptr<Command>>& registry()
{
    static std::vector<std::unique_ptr<Command>> commands;
    return commands;
}

void printOverview(std::ostream& os)
{
    os << "Usage: velbrant-cli SUBCOMMAND [OPTIONS] [ARGS]\n"
          "Companion tool of Velbrant: the same password, cipher text and hidden bits as the window.\n\n"
          "Subcommands:\n";
    for (Command* c : Commands())
        os << "  " << c->name() << std::string(c->name().size() < 12 ? 12 - c->name().size() : 1, ' ')
           << c->summary() << '\n';
    os << "\nvelbrant-cli SUBCOMMAND --help describes one subcommand.\n";
}
} // namespace

void RegisterCommand(std::unique_ptr<Command> command)
{
    registry().push_back(std::move(command));
}

std::vector<Command*> Commands()
{
    std::vector<Command*> list;
    for (auto& c : registry())
        list.push_back(c.get());
    std::sort(list.begin(), list.end(), [](Command* a, Command* b) { return a->name() < b->name(); });
    return list;
}

std::string MessageForTerminal(const std::string& message)
{
    std::string out = message;
    std::replace(out.begin(), out.end(), '\r', '\n');
    return out;
}

int RunCli(const std::vector<std::string>& args, CliIO& io)
{
    if (args.empty()) {
        printOverview(io.err);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        printOverview(io.out);
        return kExitOk;
    }
    for (Command* c : Commands()) {
        if (c->name() != args[0])
            continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
            io.out << c->help();
            return kExitOk;
        }
        return c->execute(rest, io);
    }
    io.err << "velbrant-cli: unknown subcommand '" << args[0] << "'; see velbrant-cli --help\n";
    return kExitUsage;
}
