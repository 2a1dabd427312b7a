#include "analysis/detectability.h"
#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/json.h"
#include "cli/manypictures.h"
#include "cli/options.h"
#include "cli/picturewords.h"

#include <optional>
#include <ostream>
#include <string>

namespace {

const char* const kChannels[] = {"red", "green", "blue"};

// The figures of one picture as one line of JSON, the picture's name first.
std::string JsonLine(const std::string& image, const Detectability& d)
{
    JsonObject json;
    json.fileName("image", image);
    JsonObject spa;
    for (std::size_t c = 0; c < 3; ++c) {
        json.number(kChannels[c], ShownShare(d.weightedStego[c]));
        spa.number(kChannels[c], ShownShare(d.samplePairs[c]));
    }
    json.object("spa", spa).number("sequential", d.sequentialSpan).text("verdict", VerdictText(d));
    if (d.verdict == Verdict::CannotJudge)
        json.text("cannot_judge", UnjudgeableText(d.unjudgeable));
    else
        json.raw("cannot_judge", "null");
    return json.str() + '\n';
}

// The figures as text, each line after prefix.
std::string TextLines(const std::string& prefix, const Detectability& d)
{
    std::string text;
    for (std::size_t c = 0; c < 3; ++c)
        text += prefix + "weighted stego " + kChannels[c] + ": " + ShareText(ShownShare(d.weightedStego[c])) + '\n';
    for (std::size_t c = 0; c < 3; ++c)
        text += prefix + "sample pairs " + kChannels[c] + ": " + ShareText(ShownShare(d.samplePairs[c])) + '\n';
    text += prefix + "chi-square span from the top: " + ShareText(d.sequentialSpan) + '\n';
    return text + prefix + VerdictText(d) + '\n';
}

class AnalyseCommandLine final : public ManyPicturesCommand
{
public:
    AnalyseCommandLine() : ManyPicturesCommand({"--json"}, {}) {}
    std::string name() const override { return "analyse"; }
    std::string summary() const override { return "estimate how plainly a picture shows a hidden message"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli analyse [--json] IMAGE...\n"
               "Runs the detectors of lowest-bit hiding on IMAGE, as the Covert image page shows them: per colour\n"
               "channel the weighted-stego and the sample pair estimates of the share of samples whose lowest bit\n"
               "was replaced, the share of the picture from its top over which the chi-square attack finds the\n"
               "pairs of values evened (a message in reading order), and a verdict. Estimates are shown in 0..1.\n"
               "Where the detectors' assumptions fail (too small, too few grey levels, no structure for the\n"
               "predictor) the verdict says it cannot judge the picture, and why. With several pictures every\n"
               "line starts with the picture's name and \": \". IMAGE \"-\" reads the picture from standard input.\n"
               "  --json   one JSON object per picture and line instead: \"image\", \"red\", \"green\", \"blue\"\n"
               "           (weighted stego), \"spa\" (the three sample pair estimates by channel), \"sequential\"\n"
               "           (the chi-square span), \"verdict\" and \"cannot_judge\" (the reason, or null);\n"
               "           \"image_bytes\" (the name in Base64) after \"image\" when the name is not UTF-8\n"
               "Exit status: 0 analysed every picture, 1 one could not be read, 2 wrong usage.\n";
    }

protected:
    PictureResult onePicture(const OptionParser&, const PictureArgument& image, CliIO& io, std::string& reason) override
    {
        const std::optional<Picture> picture = LoadImage(image.path, io, &reason);
        if (!picture)
            return PictureResult::Unreadable;
        const Detectability d = AnalyseWords(picture->Words().data(), picture->Width(), picture->Height());
        io.out << (image.json ? JsonLine(image.name, d) : TextLines(image.prefix, d));
        return PictureResult::Done;
    }
};

VELBRANT_REGISTER_COMMAND(AnalyseCommandLine);

} // namespace
