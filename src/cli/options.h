#pragma once

#include "cli/command.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

/**
 * The options of one subcommand, parsed by CLI11: flags and options with a value, each named by its CLI11
 * spelling ("--force", "-m,--message"); a value comes as "--name VALUE" or "--name=VALUE", "--" ends the options
 * and "-" is an argument. -h/--help and -q/--quiet come with every subcommand. Unknown options and missing values
 * are usage errors, reported on io.err; help is thrown as CLI::CallForHelp for RunCli to answer.
 */
class OptionParser
{
public:
    OptionParser(std::string command, std::vector<std::string> flags, std::vector<std::string> valued);
    ~OptionParser();
    /** False on a usage error (already reported). Sets io.quiet for -q. */
    bool parse(const std::vector<std::string>& args, CliIO& io);
    /** Looked up by the long name ("--force"). */
    bool flag(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
    const std::vector<std::string>& positional() const { return m_positional; }
    /** Reports a usage error for this command. */
    int usageError(CliIO& io, const std::string& reason) const;
    /** The usage error for an argument beyond the first most, reported; nullopt when there is none. */
    std::optional<int> refuseArgumentsAfter(std::size_t most, CliIO& io) const;

private:
    struct Option;
    std::string m_command;
    std::unique_ptr<CLI::App> m_app;
    std::vector<std::unique_ptr<Option>> m_options;
    std::vector<std::string> m_positional;
    bool m_quiet = false;

    const Option* find(const std::string& name) const;
};

/**
 * The option an argument gives a value with "=": "--name" of "--name=VALUE", "-n" of "-n=VALUE" (of a cluster of
 * short flags, its last letter, the one the value would go to); empty for any other argument.
 */
std::string NameBeforeEquals(const std::string& arg);

/** "velbrant-cli: reason; see velbrant-cli COMMAND --help", or the overview's help without a command. */
int UsageError(CliIO& io, const std::string& command, const std::string& reason);
