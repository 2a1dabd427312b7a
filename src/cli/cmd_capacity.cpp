#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/json.h"
#include "cli/manypictures.h"
#include "cli/report.h"
#include "cli/stegoptions.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"

#include <QString>

#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// The header tells a file's size; decoding a large photo for it would take most of the command's time. A picture
// on standard input is read whole: it cannot be read twice.
std::optional<std::pair<int32_t, int32_t>> ImageSize(const PictureArgument& image, CliIO& io, std::string& reason)
{
    const std::string& path = image.path;
    if (path == "-") {
        const std::optional<Picture> picture = LoadImage(path, io, &reason);
        if (!picture)
            return std::nullopt;
        return std::pair{picture->Width(), picture->Height()};
    }
    const SizeResult size = ReadPictureSize(NativePath{QByteArray::fromStdString(path)});
    if (!size.ok) {
        reason = LoadFailureReason(size.problem);
        ReportAbout(io, image.shown, reason);
        return std::nullopt;
    }
    return std::pair{size.width, size.height};
}

class CapacityCommandLine final : public ManyPicturesCommand
{
public:
    CapacityCommandLine() : ManyPicturesCommand({"--json"}, {}) {}
    std::string name() const override { return "capacity"; }
    std::string summary() const override { return "print how much a picture can hide"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli capacity [--json] IMAGE...\n"
               "Prints, for each method, how many bytes the carrier bits of IMAGE hold and the largest message\n"
               "Insert admits in them (the rest holds the frame: length, flag and checksum). IMAGE \"-\" reads\n"
               "the picture from standard input.\n"
               "  naive: CAPACITY bytes, largest message LARGEST bytes\n"
               "  randomx: CAPACITY bytes, largest message LARGEST bytes\n"
               "  adaptive: CAPACITY bytes, largest message LARGEST bytes, recommended up to RECOMMENDED bytes\n"
               "(Adaptive's recommended length: the longest message it calls hard to detect.)\n"
               "With several pictures every line starts with the picture's name and \": \".\n"
               "  --json   one JSON object per picture and line instead: image, width, height, and for naive,\n"
               "           randomx and adaptive each its capacity and largest_message (adaptive also its\n"
               "           recommended_message); image_bytes (the name in Base64) after image when the name is\n"
               "           not UTF-8\n"
               "Exit status: 0 printed for every picture, 1 one failed, 2 wrong usage.\n";
    }

protected:
    bool prepare(const OptionParser&, CliIO&) override
    {
        ConfigureImageReaders();
        return true;
    }
    PictureResult onePicture(const OptionParser&, const PictureArgument& image, CliIO& io, std::string& reason) override
    {
        const std::optional<std::pair<int32_t, int32_t>> size = ImageSize(image, io, reason);
        if (!size)
            return PictureResult::Unreadable;
        const auto [w, h] = *size;
        if (image.json) {
            JsonObject json;
            json.fileName("image", image.name).integer("width", w).integer("height", h);
            for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
                json.object(MethodKey(method), JsonObject()
                                                   .integer("capacity", Capacity(w, h, method))
                                                   .integer("largest_message", LargestMessage(w, h, method)));
            json.object("adaptive", JsonObject()
                                        .integer("capacity", Capacity(w, h, SteganoMethod::Adaptive))
                                        .integer("largest_message", LargestMessage(w, h, SteganoMethod::Adaptive))
                                        .integer("recommended_message", RecommendedMessage(w, h)));
            io.out << json.str() << '\n';
            return PictureResult::Done;
        }
        for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
            io.out << image.prefix << MethodKey(method) << ": " << std::to_string(Capacity(w, h, method))
                   << " bytes, largest message " << std::to_string(LargestMessage(w, h, method)) << " bytes\n";
        io.out << image.prefix << "adaptive: " << std::to_string(Capacity(w, h, SteganoMethod::Adaptive))
               << " bytes, largest message " << std::to_string(LargestMessage(w, h, SteganoMethod::Adaptive))
               << " bytes, recommended up to " << std::to_string(RecommendedMessage(w, h)) << " bytes\n";
        return PictureResult::Done;
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(CapacityCommandLine);
