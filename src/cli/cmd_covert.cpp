#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/picturetofile.h"
#include "imaging/covert.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

class CovertCommandLine final : public PictureToFileCommand
{
public:
    CovertCommandLine() : PictureToFileCommand({"--grey", "--force"}, {"--planes"}) {}
    std::string name() const override { return "covert"; }
    std::string summary() const override { return "save the carrier bits of a picture as a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli covert [--planes rgb] [--grey] [--force] IMAGE OUT\n"
               "Saves the covert image of IMAGE (\"-\": standard input) as OUT (PNG or BMP, by its extension;\n"
               "\"-\": PNG on standard output): every pixel in one of eight colours by its carrier bits, as the\n"
               "Covert image page shows it.\n"
               "  --planes P   the carrier planes shown, letters of r, g, b (default rgb; \"\" shows none)\n"
               "  --grey       greys instead of colours (the \"Colour\" box unticked)\n"
               "  --force      replace OUT when it exists\n"
               "Exit status: 0 saved, 1 failed, 2 wrong usage.\n";
    }

protected:
    std::string usageProblem(const OptionParser& options) const override
    {
        const std::string planes = planesOption(options);
        if (planes.find_first_not_of("rgbRGB") != std::string::npos)
            return "--planes takes letters of r, g and b, not '" + planes + "'";
        return {};
    }
    int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) override
    {
        std::string planes = planesOption(options);
        std::transform(planes.begin(), planes.end(), planes.begin(), [](char c) { return c | 0x20; });
        auto has = [&](char c) { return planes.find(c) != std::string::npos; };
        const std::optional<Picture> picture = LoadImage(image, io, nullptr, 1);
        if (!picture)
            return kExitFailed;
        return Save(CovertImageOf(has('r'), has('g'), has('b'), !options.flag("--grey"), *picture), *target, io);
    }

private:
    static std::string planesOption(const OptionParser& options) { return options.value("--planes").value_or("rgb"); }
};

} // namespace

VELBRANT_REGISTER_COMMAND(CovertCommandLine);
