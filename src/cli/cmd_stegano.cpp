#include "cli/clio.h"
#include "cli/command.h"
#include "cli/stateoption.h"
#include "crypto/VCsha512.h"
#include "crypto/base64.h"
#include "crypto/message.h"
#include "imaging/covert.h"
#include "imageio/imageio.h"
#include "password/localeseparators.h"
#include "stegano/commands.h"
#include "stegano/replace.h"
#include "stegano/wipes.h"

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <random>

namespace {

// The window's setting, so that the tool finds what the window hid without a password, and the other way round.
std::string NoPasswordPhrase()
{
    const QSettings settings(QStringLiteral("Velbrant"), QStringLiteral("Velbrant"));
    return settings.value(QStringLiteral("Steganography/NoPasswordPhrase"), QStringLiteral("meadows"))
        .toString()
        .toStdString();
}

std::optional<Picture> LoadImage(const std::string& path, CliIO& io)
{
    ConfigureImageReaders();
    LoadResult loaded = LoadPicture(QString::fromStdString(path));
    if (!loaded.ok) {
        io.err << "velbrant-cli: " << loaded.error.toStdString() << '\n';
        return std::nullopt;
    }
    return std::move(loaded.picture);
}

/** Where a picture goes: checked before any work, so that a refused name costs nothing. */
struct OutputTarget
{
    std::string path;
    ImageFormat format = ImageFormat::Png;
};

/** exit holds the code to return when the target is refused. */
std::optional<OutputTarget> CheckOutput(const OptionParser& options, const std::string& path, CliIO& io, int& exit)
{
    const QString name = QString::fromStdString(path);
    const QString extension = FileExtension(QFileInfo(name).fileName()).toLower();
    OutputTarget target{path, ImageFormat::Png};
    if (extension == QLatin1String(".bmp")) {
        target.format = ImageFormat::Bmp;
    } else if (extension != QLatin1String(".png")) {
        exit = options.usageError(io, "OUT must end in .png or .bmp: " + path);
        return std::nullopt;
    }
    const QFileInfo info(name);
    if (info.isDir()) {
        io.err << "velbrant-cli: " << path << ": is a folder, not a file\n";
        exit = kExitFailed;
        return std::nullopt;
    }
    if (info.exists() && !options.flag("--force")) {
        io.err << "velbrant-cli: " << path << ": exists; pass --force to replace it\n";
        exit = kExitFailed;
        return std::nullopt;
    }
    return target;
}

int Save(const Picture& picture, const OutputTarget& target, CliIO& io)
{
    const SaveResult saved = SavePicture(picture, QString::fromStdString(target.path), target.format);
    if (!saved.ok) {
        io.err << "velbrant-cli: " << saved.error.toStdString() << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

void Tell(const std::string& message, CliIO& io)
{
    io.err << MessageForTerminal(message) << '\n';
}

/** The key material of --state or --no-password; an error has been reported when it is empty. */
std::optional<KeyMaterial> KeyFromOptions(const OptionParser& options, CliIO& io)
{
    if (options.flag("--no-password"))
        return CalculateDigest(NoPasswordPhrase());
    return DigestForStateOption(options.value("--state"), io);
}

class InsertCommandLine final : public Command
{
public:
    std::string name() const override { return "insert"; }
    std::string summary() const override { return "hide a message in a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli insert (--state FILE | --no-password) [--method naive|randomx] [--encrypted]\n"
               "                           [--message FILE] [--harder] [--replace] [--force] IMAGE OUT\n"
               "Hides the message in the carrier bits of IMAGE, as Insert does, and saves the result as OUT\n"
               "(PNG or BMP, by its extension). The message is the bytes of FILE, or of standard input.\n"
               "  --state FILE       key from the diary in FILE (\"Use password\" ticked)\n"
               "  --no-password      key from the no-password pass phrase (\"Use password\" unticked)\n"
               "  --method M         naive or randomx (default); Naive uses no key\n"
               "  --encrypted        the message is printable cipher text; its bytes are hidden, flagged encrypted\n"
               "                     (refused unless it reads as whole cipher blocks)\n"
               "  --message FILE     read the message from FILE; \"-\" or none: standard input\n"
               "  --harder           hide by +1 or -1 steps (\"Harder to detect\"): the same hidden bits, but the\n"
               "                     detectors of lowest-bit replacement do not see them\n"
               "  --replace          remove a message IMAGE already holds (found as extract finds it) first;\n"
               "                     without it such a picture is refused\n"
               "  --force            replace OUT when it exists\n"
               "OUT is read back after the save; the command fails unless it gives the message back.\n"
               "Exit status: 0 hidden, saved and checked, 1 refused or failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--no-password", "--encrypted", "--harder", "--replace", "--force"},
                             {"--state", "--method", "--message"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 2)
            return options.usageError(io, "expected IMAGE and OUT");
        const bool withState = options.value("--state").has_value();
        if (withState == options.flag("--no-password"))
            return options.usageError(io, "give either --state FILE or --no-password");
        SteganoMethod method = SteganoMethod::RandomX;
        if (const auto m = options.value("--method")) {
            if (*m == "naive")
                method = SteganoMethod::Naive;
            else if (*m != "randomx")
                return options.usageError(io, "--method takes naive or randomx, not '" + *m + "'");
        }
        int exit = kExitOk;
        const std::optional<OutputTarget> target = CheckOutput(options, options.positional()[1], io, exit);
        if (!target)
            return exit;

        const std::optional<KeyMaterial> key = KeyFromOptions(options, io);
        if (!key)
            return kExitFailed;
        const std::optional<std::string> input = ReadInput(options.value("--message").value_or(""), io);
        if (!input)
            return kExitFailed;
        const bool encrypted = options.flag("--encrypted");
        std::string message = *input;
        if (encrypted) {
            CipherBytesOutcome cipher = CipherBytesToHide(*input);
            if (!cipher.ok) {
                io.err << "velbrant-cli: the message is not encrypted text (printable cipher text of whole blocks); "
                          "encrypt it first, or leave out --encrypted\n";
                return kExitFailed;
            }
            message = std::move(cipher.bytes);
        }
        const std::optional<Picture> picture = LoadImage(options.positional()[0], io);
        if (!picture)
            return kExitFailed;

        // Seeded from the clock, as Random clear seeds the source it draws from.
        std::mt19937 steps(static_cast<std::mt19937::result_type>(
            std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        InsertOutcome outcome = InsertCommand(*picture, message, encrypted ? 1 : 0, method, *key,
                                              LocaleDecimalSeparator(), options.flag("--harder") ? &steps : nullptr);
        if (!outcome.ok) {
            Tell(outcome.message, io);
            return kExitFailed;
        }
        const auto n = static_cast<int64_t>(message.size());
        const std::vector<HiddenMessage> inTheWay = MessagesInTheWay(*picture, method, *key, n);
        if (!inTheWay.empty()) {
            if (!options.flag("--replace")) {
                io.err << "velbrant-cli: " << options.positional()[0] << " already holds a hidden message ("
                       << HiddenMessageList(inTheWay) << "); pass --replace to remove it first\n";
                return kExitFailed;
            }
            std::mt19937 rng;
            RemoveMessages(outcome.picture, inTheWay, method, *key, n, rng, options.flag("--harder"));
        }
        const int saved = Save(outcome.picture, *target, io);
        if (saved != kExitOk)
            return saved;
        // Success is what the file on disk gives back, not what was handed to the writer.
        const LoadResult readBack = LoadPicture(QString::fromStdString(target->path));
        const std::string problem = readBack.ok
                                        ? ReadBackProblem(readBack.picture, method, *key, message, encrypted ? 1 : 0)
                                        : "it cannot be read back (" + readBack.error.toStdString() + ")";
        if (!problem.empty()) {
            io.err << "velbrant-cli: " << target->path
                   << " was saved, but the message does not come back from it: " << problem << '\n';
            return kExitFailed;
        }
        Tell(outcome.message, io);
        return kExitOk;
    }
};

class ExtractCommandLine final : public Command
{
public:
    std::string name() const override { return "extract"; }
    std::string summary() const override { return "find a hidden message in a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli extract [--state FILE | --no-password] IMAGE\n"
               "Looks for a hidden message as Extract does: Naive first, then Random X with the key of the\n"
               "options (without --state, the no-password pass phrase). A plain-text message goes to standard\n"
               "output byte for byte; an encrypted one as printable cipher text, one line of 80 characters\n"
               "per output line. What the window would report goes to standard error.\n"
               "  --state FILE     key from the diary in FILE\n"
               "  --no-password    key from the no-password pass phrase (the default)\n"
               "Exit status: 0 found, 1 nothing found or failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--no-password"}, {"--state"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 1)
            return options.usageError(io, "expected IMAGE");
        if (options.value("--state") && options.flag("--no-password"))
            return options.usageError(io, "give either --state FILE or --no-password");
        const std::optional<KeyMaterial> key = options.value("--state")
                                                   ? DigestForStateOption(options.value("--state"), io)
                                                   : std::optional<KeyMaterial>(CalculateDigest(NoPasswordPhrase()));
        if (!key)
            return kExitFailed;
        const std::optional<Picture> picture = LoadImage(options.positional()[0], io);
        if (!picture)
            return kExitFailed;

        const ExtractOutcome outcome = RunExtract(*picture, *key, false, LocaleDecimalSeparator());
        for (const std::string& message : outcome.messages)
            Tell(message, io);
        if (!outcome.found)
            return kExitFailed;
        if (outcome.flag == 0) {
            io.out << outcome.text;
        } else if (outcome.flag == 1) {
            // Lines joined by CR in the window; a terminal and a pipe want LF.
            io.out << MessageForTerminal(PrintableCipherText(outcome.text)) << '\n';
        }
        // Any other flag: the window puts the message on no page, so nothing is printed.
        return kExitOk;
    }
};

class CovertCommandLine final : public Command
{
public:
    std::string name() const override { return "covert"; }
    std::string summary() const override { return "save the carrier bits of a picture as a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli covert [--planes rgb] [--grey] [--force] IMAGE OUT\n"
               "Saves the covert image of IMAGE as OUT (PNG or BMP, by its extension): every pixel in one of\n"
               "eight colours by its carrier bits, as the Covert image page shows it.\n"
               "  --planes P   the carrier planes shown, letters of r, g, b (default rgb; \"\" shows none)\n"
               "  --grey       greys instead of colours (the \"Colour\" box unticked)\n"
               "  --force      replace OUT when it exists\n"
               "Exit status: 0 saved, 1 failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--grey", "--force"}, {"--planes"});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 2)
            return options.usageError(io, "expected IMAGE and OUT");
        std::string planes = options.value("--planes").value_or("rgb");
        if (planes.find_first_not_of("rgbRGB") != std::string::npos)
            return options.usageError(io, "--planes takes letters of r, g and b, not '" + planes + "'");
        std::transform(planes.begin(), planes.end(), planes.begin(), [](char c) { return c | 0x20; });
        auto has = [&](char c) { return planes.find(c) != std::string::npos; };
        int exit = kExitOk;
        const std::optional<OutputTarget> target = CheckOutput(options, options.positional()[1], io, exit);
        if (!target)
            return exit;
        const std::optional<Picture> picture = LoadImage(options.positional()[0], io);
        if (!picture)
            return kExitFailed;
        return Save(CovertImageOf(has('r'), has('g'), has('b'), !options.flag("--grey"), *picture), *target, io);
    }
};

class ClearCommandLine final : public Command
{
public:
    std::string name() const override { return "clear"; }
    std::string summary() const override { return "wipe the carrier bits of a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli clear [--random [--harder]] [--force] IMAGE OUT\n"
               "Saves IMAGE as OUT (PNG or BMP, by its extension) with its carrier bits wiped, as Clear to zero\n"
               "does; with --random, as Random clear does: a fifth of the pixels, drawn at random, get random\n"
               "carrier bits.\n"
               "  --random   Random clear instead of Clear to zero\n"
               "  --harder   with --random: change samples by +1 or -1 steps instead of setting their lowest bit\n"
               "  --force    replace OUT when it exists\n"
               "Exit status: 0 saved, 1 failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--random", "--harder", "--force"}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 2)
            return options.usageError(io, "expected IMAGE and OUT");
        // Clear to zero changes no sample by more than its lowest bit anyway.
        if (options.flag("--harder") && !options.flag("--random"))
            return options.usageError(io, "--harder goes with --random");
        int exit = kExitOk;
        const std::optional<OutputTarget> target = CheckOutput(options, options.positional()[1], io, exit);
        if (!target)
            return exit;
        const std::optional<Picture> picture = LoadImage(options.positional()[0], io);
        if (!picture)
            return kExitFailed;
        // Random clear reseeds the source from the clock, as the window's one source is.
        std::mt19937 rng;
        const WipeOutcome outcome = options.flag("--random")
                                        ? RandomClearCommand(*picture, rng, options.flag("--harder"))
                                        : ClearToZeroCommand(*picture);
        if (!outcome.ok) {
            Tell(outcome.message, io);
            return kExitFailed;
        }
        return Save(outcome.picture, *target, io);
    }
};

class CapacityCommandLine final : public Command
{
public:
    std::string name() const override { return "capacity"; }
    std::string summary() const override { return "print how much a picture can hide"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli capacity IMAGE\n"
               "Prints, for each method, the capacity of IMAGE and the largest message Insert admits, in bytes:\n"
               "  naive CAPACITY LARGEST\n"
               "  randomx CAPACITY LARGEST\n"
               "Exit status: 0 printed, 1 failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 1)
            return options.usageError(io, "expected IMAGE");
        const std::optional<Picture> picture = LoadImage(options.positional()[0], io);
        if (!picture)
            return kExitFailed;
        const int32_t w = picture->Width(), h = picture->Height();
        io.out << "naive " << TNaiveStegano::CapacityFor(w, h) << ' ' << LargestMessage(w, h, SteganoMethod::Naive)
               << '\n'
               << "randomx " << TRandomXStegano::CapacityFor(w, h) << ' '
               << LargestMessage(w, h, SteganoMethod::RandomX) << '\n';
        return kExitOk;
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(InsertCommandLine);
VELBRANT_REGISTER_COMMAND(ExtractCommandLine);
VELBRANT_REGISTER_COMMAND(CovertCommandLine);
VELBRANT_REGISTER_COMMAND(ClearCommandLine);
VELBRANT_REGISTER_COMMAND(CapacityCommandLine);
