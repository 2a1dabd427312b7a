/*
 * Prints the state text of a freshly started diary, as a template to save and edit. The word
 * "default" is required as the action, so the command prints nothing for a bare call. No file is
 * read: the text comes from a new DiaryModel.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "password/diary.h"

#include <ostream>

namespace {
class StateCommand final : public Command
{
public:
    std::string name() const override { return "state"; }
    std::string summary() const override { return "print the default state text"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli state default\n"
               "Prints the default state text, as \"Default state\" on the Settings page makes it at start:\n"
               "no box ticked, temperature 21, count 0, the default code of every box.\n"
               "Save it to a file, edit it, and pass it to other subcommands with --state FILE.\n"
               "Exit status: 0 printed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        // The count is tested first, so the index is not reached without an argument. No argument
        // is reported as a missing action, and "state foo" as an unknown action 'foo'.
        if (options.positional().size() != 1 || options.positional()[0] != "default")
            return options.usageError(io, options.positional().empty()
                                              ? "missing action 'default'"
                                              : "unknown action '" + options.positional()[0] + "'");
        DiaryModel diary;
        // Has to come before stateLines, which reads what the start fills in.
        diary.startUp(0); // the default state names no day
        io.out << JoinStateText(diary.stateLines());
        return kExitOk;
    }
};
} // namespace

VELBRANT_REGISTER_COMMAND(StateCommand);
