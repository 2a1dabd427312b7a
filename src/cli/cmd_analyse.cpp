#include "analysis/detectability.h"
#include "cli/command.h"
#include "cli/options.h"
#include "cli/report.h"
#include "imageio/imageio.h"

#include <QString>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

const char* const kChannels[] = {"red", "green", "blue"};

std::string Share(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Enough digits that a reader gets the very double back.
std::string Raw(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string JsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

class AnalyseCommandLine final : public Command
{
public:
    std::string name() const override { return "analyse"; }
    std::string summary() const override { return "estimate how plainly a picture shows a hidden message"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli analyse [--json] IMAGE\n"
               "Runs the detectors of lowest-bit hiding on IMAGE, as the Covert image page shows them: per colour\n"
               "channel the weighted-stego and the sample pair estimates of the share of samples whose lowest bit\n"
               "was replaced, the share of the picture from its top over which the chi-square attack finds the\n"
               "pairs of values evened (a message in reading order), and a verdict.\n"
               "  --json   one JSON object: \"red\", \"green\", \"blue\" (weighted stego), \"spa\" (the three sample\n"
               "           pair estimates by channel), \"sequential\" (the chi-square span) and \"verdict\"\n"
               "Exit status: 0 analysed, 1 the picture could not be read, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--json"}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 1)
            return options.usageError(io, "expected IMAGE");
        ConfigureImageReaders();
        const LoadResult loaded = LoadPicture(QString::fromStdString(options.positional()[0]));
        if (!loaded.ok) {
            const std::string& image = options.positional()[0];
            ReportAbout(io, image, ReasonAfter(loaded.error.toStdString(), "Cannot load picture \"" + image + "\": "));
            return kExitFailed;
        }
        const Picture& picture = loaded.picture;
        const Detectability d = AnalyseWords(picture.Words().data(), picture.Width(), picture.Height());
        if (options.flag("--json")) {
            std::string json = "{";
            for (std::size_t c = 0; c < 3; ++c)
                json += JsonString(kChannels[c]) + ": " + Raw(d.weightedStego[c]) + ", ";
            json += "\"spa\": {";
            for (std::size_t c = 0; c < 3; ++c)
                json += (c > 0 ? ", " : "") + JsonString(kChannels[c]) + ": " + Raw(d.samplePairs[c]);
            json += "}, \"sequential\": " + Raw(d.sequentialSpan) + ", \"verdict\": " + JsonString(VerdictSentence(d)) +
                    "}";
            io.out << json << '\n';
            return kExitOk;
        }
        for (std::size_t c = 0; c < 3; ++c)
            io.out << "weighted stego " << kChannels[c] << ": " << Share(d.weightedStego[c]) << '\n';
        for (std::size_t c = 0; c < 3; ++c)
            io.out << "sample pairs " << kChannels[c] << ": " << Share(d.samplePairs[c]) << '\n';
        io.out << "chi-square span from the top: " << Share(d.sequentialSpan) << '\n';
        io.out << VerdictSentence(d) << '\n';
        return kExitOk;
    }
};

VELBRANT_REGISTER_COMMAND(AnalyseCommandLine);

} // namespace
