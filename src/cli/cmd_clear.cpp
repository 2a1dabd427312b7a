#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/picturetofile.h"
#include "cli/report.h"
#include "cli/steganowords.h"
#include "crypto/generalrandom.h"
#include "stegano/wipes.h"

#include <optional>
#include <string>

namespace {

class ClearCommandLine final : public PictureToFileCommand
{
public:
    ClearCommandLine() : PictureToFileCommand({"--random", "--harder", "--force"}, {}) {}
    std::string name() const override { return "clear"; }
    std::string summary() const override { return "wipe the carrier bits of a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli clear [--random [--harder]] [--force] IMAGE OUT\n"
               "Saves IMAGE (\"-\": standard input) as OUT (PNG or BMP, by its extension; \"-\": PNG on standard\n"
               "output) with its carrier bits wiped, as Clear to zero does; with --random, as Random clear does:\n"
               "a fifth of the pixels, drawn at random, get random carrier bits.\n"
               "  --random   Random clear instead of Clear to zero\n"
               "  --harder   with --random: change samples by +1 or -1 steps instead of setting their lowest bit\n"
               "  --force    replace OUT when it exists\n"
               "Exit status: 0 saved, 1 failed, 2 wrong usage.\n";
    }

protected:
    std::string usageProblem(const OptionParser& options) const override
    {
        // Clear to zero changes no sample by more than its lowest bit anyway.
        if (options.flag("--harder") && !options.flag("--random"))
            return "--harder goes with --random";
        return {};
    }
    int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) override
    {
        const std::optional<Picture> picture = LoadImage(image, io, nullptr, 1);
        if (!picture)
            return kExitFailed;
        const WipeOutcome outcome = options.flag("--random")
                                        ? RandomClearCommand(*picture, GeneralRandomSource(), options.flag("--harder"))
                                        : ClearToZeroCommand(*picture);
        if (!outcome.ok) {
            ReportAbout(io, ShownName(image), NoImageToClearText());
            return kExitFailed;
        }
        return Save(outcome.picture, *target, io);
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(ClearCommandLine);
