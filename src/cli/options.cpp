#include "cli/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>

struct OptionParser::Option
{
    std::string longName;
    bool valued = false;
    bool set = false;
    std::string value;
    CLI::Option* cli = nullptr;
};

namespace {
// "-m,--message" -> "--message": the name lookups and messages use.
std::string LongName(const std::string& spelling)
{
    const std::size_t comma = spelling.rfind(',');
    return comma == std::string::npos ? spelling : spelling.substr(comma + 1);
}

// Every subcommand's own flags, which the option list does not hold.
bool IsBuiltInFlag(const std::string& name)
{
    return name == "-h" || name == "--help" || name == "-q" || name == "--quiet";
}
} // namespace

std::string NameBeforeEquals(const std::string& arg)
{
    const std::size_t equals = arg.find('=');
    if (arg.size() < 2 || arg[0] != '-' || equals == std::string::npos)
        return {};
    if (arg[1] == '-')
        return equals > 2 ? arg.substr(0, equals) : std::string();
    return equals > 1 ? std::string{'-', arg[equals - 1]} : std::string();
}

OptionParser::OptionParser(std::string command, std::vector<std::string> flags, std::vector<std::string> valued)
    : m_command(std::move(command)), m_app(std::make_unique<CLI::App>())
{
    m_app->set_help_flag("-h,--help");
    m_app->add_flag("-q,--quiet", m_quiet);
    for (const std::string& spelling : flags) {
        auto option = std::make_unique<Option>();
        option->longName = LongName(spelling);
        option->cli = m_app->add_flag(spelling, option->set);
        m_options.push_back(std::move(option));
    }
    for (const std::string& spelling : valued) {
        auto option = std::make_unique<Option>();
        option->longName = LongName(spelling);
        option->valued = true;
        // A repeated option keeps its last value, as in most tools.
        option->cli = m_app->add_option(spelling, option->value)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        m_options.push_back(std::move(option));
    }
    m_app->add_option("arguments", m_positional);
}

OptionParser::~OptionParser() = default;

bool OptionParser::parse(const std::vector<std::string>& args, CliIO& io)
{
    // "--name=VALUE" is split here, so that an empty VALUE stays a value and a flag given one is refused by name.
    std::vector<std::string> split;
    bool optionsEnded = false;
    bool valueNext = false; // the argument after "--name" is its value, whatever it looks like
    for (const std::string& a : args) {
        const bool literal = optionsEnded || valueNext;
        const std::string name = literal ? std::string() : NameBeforeEquals(a);
        const Option* option = name.empty() ? nullptr : find(name);
        if (name.empty()) {
            const Option* bare = literal ? nullptr : find(a);
            valueNext = bare && bare->valued;
            optionsEnded = optionsEnded || (!literal && a == "--");
            split.push_back(a);
            continue;
        }
        if (!option && !IsBuiltInFlag(name)) {
            usageError(io, "unknown option " + name);
            return false;
        }
        if (!option || !option->valued) {
            usageError(io, "option " + name + " takes no value");
            return false;
        }
        split.push_back(name);
        split.push_back(a.substr(a.find('=') + 1));
    }
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(split.rbegin(), split.rend());
    try {
        m_app->parse(reversed);
    } catch (const CLI::CallForHelp&) {
        throw;
    } catch (const CLI::ExtrasError&) {
        // The first stray word in the order the user wrote them.
        const std::vector<std::string> extras = m_app->remaining();
        const auto first = std::find_first_of(args.begin(), args.end(), extras.begin(), extras.end());
        const std::string word = first != args.end() ? *first : extras.front();
        usageError(io, (word.size() > 1 && word[0] == '-' ? "unknown option " : "unexpected argument ") + word);
        return false;
    } catch (const CLI::ArgumentMismatch& e) {
        const std::string what = e.what();
        usageError(io, "option " + what.substr(0, what.find(':')) + " needs a value");
        return false;
    } catch (const CLI::ParseError& e) {
        usageError(io, e.what());
        return false;
    }
    for (auto& option : m_options) {
        if (option->valued)
            option->set = option->cli->count() > 0;
    }
    if (m_quiet)
        io.quiet = true;
    return true;
}

const OptionParser::Option* OptionParser::find(const std::string& name) const
{
    for (const auto& option : m_options) {
        if (option->longName == name)
            return option.get();
    }
    return nullptr;
}

bool OptionParser::flag(const std::string& name) const
{
    const Option* option = find(name);
    return option && !option->valued && option->set;
}

std::optional<std::string> OptionParser::value(const std::string& name) const
{
    const Option* option = find(name);
    if (!option || !option->valued || !option->set)
        return std::nullopt;
    return option->value;
}

int OptionParser::usageError(CliIO& io, const std::string& reason) const
{
    return UsageError(io, m_command, reason);
}

std::optional<int> OptionParser::refuseArgumentsAfter(std::size_t most, CliIO& io) const
{
    if (m_positional.size() <= most)
        return std::nullopt;
    return usageError(io, "unexpected argument '" + m_positional[most] + "'");
}

int UsageError(CliIO& io, const std::string& command, const std::string& reason)
{
    io.err << "velbrant-cli: " << reason << "; see velbrant-cli " << (command.empty() ? "" : command + " ")
           << "--help\n";
    return kExitUsage;
}
