/*
 * Loads a diary from a state and prints the password computed from it, then its hexadecimal form
 * on a second line. The options are checked in full before the state is read, so a wrong separator
 * does not use up standard input. The date separator comes from the locale unless an option
 * replaces it.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "cli/stateoption.h"
#include "password/localeseparators.h"

#include <ostream>

namespace {
class PasswordCommand final : public Command
{
public:
    std::string name() const override { return "password"; }
    std::string summary() const override { return "print the password of a diary state"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli password [--state FILE] [--date-separator C]\n"
               "Prints the password (line 1) and the password hex (line 2) of the diary in FILE, a state text\n"
               "as the Settings page shows it; without --state, the file VELBRANT_STATE names, else the diary as\n"
               "the program starts.\n"
               "  --state FILE         state text to load, as \"Load state\" does (\"-\": standard input)\n"
               "  --date-separator C   date separator of the calendar part (default: the locale's)\n"
               "Exit status: 0 printed, 1 the state could not be read, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {}, {"--state", "--date-separator"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (const std::optional<int> refused = options.refuseArgumentsAfter(0, io))
            return *refused;
        char dateSeparator = LocaleDateSeparator();
        if (const auto sep = options.value("--date-separator")) {
            // The size test stands first, so an empty value is refused before its first character
            // is read. The cast matters where char is signed: a byte 0xE9 would be -23 there and
            // pass as below 0x80.
            if (sep->size() != 1 || static_cast<unsigned char>((*sep)[0]) >= 0x80)
                return options.usageError(io, "--date-separator takes one ASCII character");
            dateSeparator = (*sep)[0];
        }
        // An empty option is passed on as such, which leaves the choice of another source to
        // DiaryForStateOption.
        const std::optional<DiaryModel> diary = DiaryForStateOption(options.value("--state"), io);
        if (!diary)
            return kExitFailed;
        const PasswordResult result = diary->password(dateSeparator);
        io.out << result.password << '\n' << result.hex << '\n';
        return kExitOk;
    }
};
} // namespace

VELBRANT_REGISTER_COMMAND(PasswordCommand);
