#include "cli/command.h"

#include "cli/options.h"
#include "cli/report.h"
#include "crypto/generalrandom.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <new>
#include <ostream>

namespace {
std::vector<std::unique_ptr<Command>>& registry()
{
    static std::vector<std::unique_ptr<Command>> commands;
    return commands;
}

void printOverview(std::ostream& os)
{
    os << "Usage: velbrant-cli [-q] SUBCOMMAND [OPTIONS] [ARGS]\n"
          "       velbrant-cli --help | --version\n"
          "       velbrant-cli help [SUBCOMMAND]\n"
          "Companion tool of Velbrant: the same password, cipher text and hidden bits as the window.\n\n"
          "Subcommands:\n";
    for (Command* c : Commands())
        os << "  " << c->name() << std::string(c->name().size() < 12 ? 12 - c->name().size() : 1, ' ') << c->summary()
           << '\n';
    os << "\nOptions:\n"
          "  -h, --help      this text; velbrant-cli SUBCOMMAND --help, or velbrant-cli help SUBCOMMAND,\n"
          "                  describes one subcommand\n"
          "  -V, --version   print the name and version\n"
          "  -q, --quiet     errors only on standard error (also after SUBCOMMAND)\n";
}

Command* findCommand(const std::string& name)
{
    for (Command* c : Commands()) {
        if (c->name() == name)
            return c;
    }
    return nullptr;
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

std::string VersionLine()
{
    return "velbrant-cli " VELBRANT_VERSION;
}

std::string MessageForTerminal(const std::string& message)
{
    std::string out = message;
    std::replace(out.begin(), out.end(), '\r', '\n');
    return out;
}

int RunCli(const std::vector<std::string>& args, CliIO& io)
{
    // The options before the subcommand; the rest is the subcommand's to parse.
    CLI::App app;
    app.set_help_flag("-h,--help");
    bool version = false;
    bool quiet = false;
    app.add_flag("-V,--version", version);
    app.add_flag("-q,--quiet", quiet);
    app.prefix_command();
    // CLI11 would read "-q=1" as -q and a flag "-=1", and take "--quiet=1" for --quiet: none of these takes a value.
    for (const std::string& a : args) {
        if (a == "--" || a.size() < 2 || a[0] != '-')
            break;
        const std::string name = NameBeforeEquals(a);
        if (name.empty())
            continue;
        for (const CLI::Option* option : app.get_options()) {
            if (option->check_name(name))
                return UsageError(io, "", "option " + name + " takes no value");
        }
        return UsageError(io, "", "unknown option " + name);
    }
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        printOverview(io.out);
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        return UsageError(io, "", e.what());
    }
    if (version) {
        io.out << VersionLine() << '\n';
        return kExitOk;
    }
    io.quiet = io.quiet || quiet;
    std::vector<std::string> rest = app.remaining();
    if (!rest.empty() && rest.front() == "--")
        rest.erase(rest.begin());
    if (rest.empty()) {
        printOverview(io.err);
        return kExitUsage;
    }
    const std::string name = rest.front();
    rest.erase(rest.begin());
    if (name == "help") {
        Command* c = rest.empty() ? nullptr : findCommand(rest.front());
        if (rest.empty())
            printOverview(io.out);
        else if (c)
            io.out << c->help();
        else
            return UsageError(io, "", "unknown subcommand '" + rest.front() + "'");
        return kExitOk;
    }
    Command* c = findCommand(name);
    if (!c) {
        if (name.size() > 1 && name[0] == '-')
            return UsageError(io, "", "unknown option " + name);
        return UsageError(io, "", "unknown subcommand '" + name + "'");
    }
    // A run of the tool is one command, from the source's first state; tests run many in one process.
    GeneralRandomSource().seed(std::mt19937::default_seed);
    try {
        return c->execute(rest, io);
    } catch (const CLI::CallForHelp&) {
        io.out << c->help();
        return kExitOk;
    } catch (const std::bad_alloc&) {
        // Outputs go through save files, so a command stopped here has written nothing.
        ReportError(io, "not enough memory for " + name + "; nothing was written");
        return kExitFailed;
    }
}
