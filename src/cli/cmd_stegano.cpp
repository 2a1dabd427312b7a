/*
 * Hides, finds and wipes messages in the carrier bits of pictures, shows those bits as a picture
 * and tells how much fits. Insert, covert and clear share PictureToFileCommand, which settles
 * usage and OUT before the picture is loaded and then calls run(); their results leave through
 * Save, or for insert to standard output through EncodePng and Emit. Extract and capacity walk
 * over several pictures, go on after a failed one and remember the failure for the exit status.
 * Insert and extract take their key from KeyFromOptions, so the same options lead to the same key
 * in both.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/json.h"
#include "cli/stateoption.h"
#include "crypto/VCsha512.h"
#include "crypto/base64.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "imaging/pixelwords.h"
#include "password/localeseparators.h"
#include "settings/settings.h"
#include "stegano/commands.h"
#include "stegano/percentage.h"
#include "stegano/replace.h"
#include "stegano/wipes.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <algorithm>
#include <optional>
#include <ostream>
#include <random>

namespace {

/** Where a picture goes: checked before any work, so that a refused name costs nothing. "-" is standard output. */
struct OutputTarget
{
    std::string path;
    ImageFormat format = ImageFormat::Png;
    bool force = false; // an existing OUT may be replaced
};

/** exit holds the code to return when the target is refused. */
std::optional<OutputTarget> CheckOutput(const OptionParser& options, const std::string& path, CliIO& io, int& exit)
{
    // Standard output takes PNG only and has no name to look up, so the checks below do not apply
    // to it.
    if (path == "-")
        return OutputTarget{path, ImageFormat::Png};
    const QString name = QString::fromStdString(path);
    OutputTarget target{path, ImageFormat::Png, options.flag("--force")};
    // Only the last part of the path is judged: in "shots.png/out" the name is "out", and the
    // folder's ending does not count.
    if (const std::optional<ImageFormat> format = SaveFormatFor(QFileInfo(name).fileName())) {
        target.format = *format;
    } else {
        exit = options.usageError(io, "OUT must end in .png or .bmp, or be - for standard output: " + path);
        return std::nullopt;
    }
    const QFileInfo info(name);
    // Comes before the test of --force, so a folder is refused even with it.
    if (info.isDir()) {
        ReportAbout(io, path, "is a folder, not a file");
        exit = kExitFailed;
        return std::nullopt;
    }
    // A dangling symbolic link counts as there: a save through it would create a file elsewhere.
    if ((info.exists() || info.isSymLink()) && !target.force) {
        ReportAbout(io, path, "exists; pass --force to replace it");
        exit = kExitFailed;
        return std::nullopt;
    }
    return target;
}

/** The PNG file of the picture, for standard output. */
std::optional<QByteArray> EncodePng(const Picture& picture, CliIO& io)
{
    // The picture is encoded in memory first, so an encoding error is known before a single byte
    // has gone to standard output.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const SaveResult written = WritePicture(picture, &buffer, ImageFormat::Png);
    if (!written.ok) {
        ReportAbout(io, "standard output", ReasonAfter(written.error.toStdString(), ""));
        return std::nullopt;
    }
    return buffer.data();
}

// True only when the stream is still good after the flush. Without the flush a full disk or a
// closed pipe could show itself only after the command had reported success.
bool Emit(const QByteArray& bytes, CliIO& io)
{
    io.out.write(bytes.constData(), static_cast<std::streamsize>(bytes.size()));
    io.out.flush();
    if (!io.out) {
        ReportAbout(io, "standard output", "cannot be written");
        return false;
    }
    return true;
}

// Returns an exit status and reports its own failures. check is given to SavePicture for a file
// only; with "-" it is not called, so a caller that needs a check there has to make it beforehand,
// as insert does.
int Save(const Picture& picture, const OutputTarget& target, CliIO& io, const SaveCheck& check = {})
{
    if (target.path == "-") {
        const std::optional<QByteArray> png = EncodePng(picture, io);
        // The && binds before the ?: here: Emit runs only if there are PNG bytes, and both have to
        // succeed for kExitOk.
        return png && Emit(*png, io) ? kExitOk : kExitFailed;
    }
    // Without --force the name is taken only if still free when the file is complete: another run may have
    // taken it since the check before the work.
    const SaveResult saved = SavePicture(picture, QString::fromStdString(target.path), target.format,
                                         target.force ? ExistingFile::Replace : ExistingFile::Keep, check);
    if (saved.exists) {
        ReportAbout(io, target.path, "exists; pass --force to replace it");
        return kExitFailed;
    }
    if (!saved.ok) {
        ReportAbout(io, target.path,
                    ReasonAfter(saved.error.toStdString(), "Cannot save picture \"" + target.path + "\": "));
        return kExitFailed;
    }
    return kExitOk;
}

/** The state option or VELBRANT_STATE, unless --no-password is given. */
std::optional<std::string> StateFor(const OptionParser& options)
{
    // --no-password wins over VELBRANT_STATE, so a variable left set in the shell cannot change
    // the key of such a call.
    return options.flag("--no-password") ? std::nullopt : StatePath(options.value("--state"));
}

/** The key material of the state or of --no-password; an error has been reported when it is empty. */
std::optional<KeyMaterial> KeyFromOptions(const OptionParser& options, CliIO& io)
{
    // Insert gets here without a state only when --no-password is given, as its usageProblem
    // demands one of the two. Extract also gets here when neither option nor variable names a
    // state.
    if (!StateFor(options))
        // The window's settings file, so that the tool finds what the window hid without a password, and the
        // other way round.
        return CalculateDigest(NoPasswordPhrase(QSettings(QStringLiteral("Velbrant"), QStringLiteral("Velbrant"))));
    // The option is passed on as given, possibly empty; an empty one here means that
    // VELBRANT_STATE names the state.
    return DigestForStateOption(options.value("--state"), io);
}

/** Standard input serves one reader: two of them would each get a part. */
bool StandardInputTwice(std::initializer_list<bool> readers)
{
    // Each entry says whether one input would read standard input: {true, false, true} counts 2
    // and is refused, {false, true, false} counts 1 and is fine.
    return std::count(readers.begin(), readers.end(), true) > 1;
}

/** With several pictures every output line starts with the picture's name. */
void PrintPrefixed(std::ostream& out, const std::string& prefix, const std::string& text)
{
    // With no prefix the text goes out byte for byte, so a message keeps its exact end, with or
    // without a line feed.
    if (prefix.empty()) {
        out << text;
        return;
    }
    std::size_t start = 0;
    // With the prefix "a.png: " the text "x\ny" becomes "a.png: x" and "a.png: y", and the last
    // line gains a line feed. "x\n" gives one line, not a second empty one, because start then
    // equals the size. An empty text prints nothing.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out << prefix << text.substr(start, end == std::string::npos ? std::string::npos : end - start) << '\n';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

/** The JSON line of a picture that cannot be read. */
const char* MethodKey(SteganoMethod method)
{
    // Used as JSON keys, as a JSON value and in the plain lines of capacity. The words are also
    // those that --method takes, so a script can pass them back.
    return method == SteganoMethod::Naive ? "naive" : "randomx";
}

// Counts all the bytes the method's carrier bits hold, frame included; LargestMessage is the
// figure for the message alone.
int32_t Capacity(int32_t width, int32_t height, SteganoMethod method)
{
    return method == SteganoMethod::Naive ? TNaiveStegano::CapacityFor(width, height)
                                          : TRandomXStegano::CapacityFor(width, height);
}

// The header tells a file's size; decoding a large photo for it would take most of the command's time. A picture
// on standard input is read whole: it cannot be read twice.
std::optional<std::pair<int32_t, int32_t>> ImageSize(const std::string& path, CliIO& io, std::string& reason)
{
    // The loaded picture is dropped once its two sides are known.
    if (path == "-") {
        const std::optional<Picture> picture = LoadImage(path, io, &reason);
        if (!picture)
            return std::nullopt;
        return std::pair{picture->Width(), picture->Height()};
    }
    const SizeResult size = ReadPictureSize(QString::fromStdString(path));
    if (!size.ok) {
        // The reason goes to the caller as well as into the report, because the JSON line of a
        // failed picture repeats it.
        reason = ReasonAfter(size.error.toStdString(), "Cannot load picture \"" + path + "\": ");
        ReportAbout(io, path, reason);
        return std::nullopt;
    }
    return std::pair{size.width, size.height};
}

/**
 * A command that makes OUT from IMAGE. The options, the two names, the command's own usage and OUT are checked
 * before any work, so that a refused call costs nothing.
 */
class PictureToFileCommand : public Command
{
public:
    // The order matters: usageProblem may read positional()[0] because the count has been checked,
    // and CheckOutput comes last because it looks at the file system, so a usage mistake is told
    // before the state of OUT.
    int execute(const std::vector<std::string>& args, CliIO& io) final
    {
        OptionParser options(name(), m_flags, m_valued);
        if (!options.parse(args, io))
            return kExitUsage;
        if (options.positional().size() != 2)
            return options.usageError(io, "expected IMAGE and OUT");
        if (const std::string problem = usageProblem(options); !problem.empty())
            return options.usageError(io, problem);
        // CheckOutput writes to it only when it refuses, and it is read only then.
        int exit = kExitOk;
        const std::optional<OutputTarget> target = CheckOutput(options, options.positional()[1], io, exit);
        if (!target)
            return exit;
        // The pointer leads to a local of this call, so run() must not keep it.
        return run(options, options.positional()[0], &*target, io);
    }

protected:
    // CheckOutput asks for --force, so each subclass has to name it among its flags.
    PictureToFileCommand(std::vector<std::string> flags, std::vector<std::string> valued)
        : m_flags(std::move(flags)), m_valued(std::move(valued))
    {
    }
    /** What is wrong with the command's own options; empty when nothing is. */
    virtual std::string usageProblem(const OptionParser& options) const = 0;
    /** target is OUT as checked, never null. */
    virtual int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) = 0;

private:
    // Kept as members because the parser is built anew in each execute call, from the name and
    // these two lists.
    std::vector<std::string> m_flags;
    std::vector<std::string> m_valued;
};

/** --method: Random X unless it says naive; nullopt for any other word. */
std::optional<SteganoMethod> MethodOption(const OptionParser& options)
{
    const std::optional<std::string> m = options.value("--method");
    // Only the exact lower-case words count. nullopt therefore means that the option was given
    // with another word, which lets the usage message read its value without a test.
    if (!m || *m == "randomx")
        return SteganoMethod::RandomX;
    if (*m == "naive")
        return SteganoMethod::Naive;
    return std::nullopt;
}

// Hides a message in a picture and proves it by reading the result back. The steps run from key
// and message over the picture to insertion, removal of older messages, read-back and output.
// Until the read-back has passed, OUT has neither a new file under its name nor a byte on standard
// output.
class InsertCommandLine final : public PictureToFileCommand
{
public:
    InsertCommandLine()
        : PictureToFileCommand({"--no-password", "--encrypted", "--harder", "--replace", "--force"},
                               {"--state", "--method", "--message"})
    {
    }
    std::string name() const override { return "insert"; }
    std::string summary() const override { return "hide a message in a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli insert (--state FILE | --no-password) [--method naive|randomx] [--encrypted]\n"
               "                           [--message FILE] [--harder] [--replace] [--force] IMAGE OUT\n"
               "Hides the message in the carrier bits of IMAGE, as Insert does, and saves the result as OUT\n"
               "(PNG or BMP, by its extension; \"-\": PNG on standard output). The message is the bytes of FILE,\n"
               "or of standard input. IMAGE \"-\" reads the picture from standard input.\n"
               "  --state FILE       key from the diary in FILE (\"Use password\" ticked; \"-\": standard input;\n"
               "                     without it and --no-password, the file VELBRANT_STATE names)\n"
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
               "OUT is read back before it takes its name; unless it gives the message back, the command fails\n"
               "and OUT keeps what it held.\n"
               "Exit status: 0 hidden, saved and checked, 1 refused or failed, 2 wrong usage.\n";
    }

protected:
    std::string usageProblem(const OptionParser& options) const override
    {
        // withState is already false under --no-password, so the first test catches a call with
        // neither of the two, and the second one with both. A set VELBRANT_STATE beside
        // --no-password is no conflict; it is ignored.
        const bool withState = StateFor(options).has_value();
        if (withState == options.flag("--no-password") || (options.value("--state") && !withState))
            return "give either --state FILE or --no-password";
        // The message defaults to "-", so a state or an IMAGE from standard input needs --message
        // with a file name.
        if (StandardInputTwice(
                {StateFor(options) == "-", messageFileOption(options) == "-", options.positional()[0] == "-"}))
            return "standard input can give only one of the state, the message and IMAGE";
        if (!MethodOption(options))
            return "--method takes naive or randomx, not '" + *options.value("--method") + "'";
        return {};
    }
    int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) override
    {
        const std::string messageFile = messageFileOption(options);
        // Can be dereferenced because usageProblem has refused every word that gives nullopt.
        const SteganoMethod method = *MethodOption(options);
        // Key and message come before the picture, so a bad state or an unreadable message fails
        // without decoding a large photo.
        const std::optional<KeyMaterial> key = KeyFromOptions(options, io);
        if (!key)
            return kExitFailed;
        const std::optional<std::string> input = ReadInput(messageFile, io);
        if (!input)
            return kExitFailed;
        const bool encrypted = options.flag("--encrypted");
        std::string message = *input;
        if (encrypted) {
            // The raw cipher bytes are hidden instead of their printable form; extract makes them
            // printable again with PrintableCipherText.
            CipherBytesOutcome cipher = CipherBytesToHide(*input);
            if (!cipher.ok) {
                ReportAbout(io, ShownName(messageFile),
                            "not encrypted text (printable cipher text of whole blocks); encrypt it first, or leave "
                            "out --encrypted");
                return kExitFailed;
            }
            message = std::move(cipher.bytes);
        }
        std::optional<Picture> picture = LoadImage(image, io);
        if (!picture)
            return kExitFailed;

        // The length of what is really hidden, after the cipher text has been turned into bytes.
        // The search for older messages and their removal must both get this same value.
        const auto n = static_cast<int64_t>(message.size());
        // Read before Insert writes into the picture itself: the tool holds no second copy of a large photo.
        const std::vector<HiddenMessage> inTheWay = MessagesInTheWay(*picture, method, *key, n);
        // Null leaves the insertion at plain lowest-bit replacement; a generator makes it step
        // samples by +1 or -1.
        std::mt19937* steps = nullptr;
        if (options.flag("--harder")) {
            // Reseeded as Random clear reseeds it: from its default seed every run of the tool would step alike.
            steps = &GeneralRandomSource();
            steps->seed(ClockSeed());
        }
        // The picture is moved in and comes back in the outcome, so from here on only
        // outcome.picture may be used. The message is not moved, because the read-back compares
        // against it.
        InsertOutcome outcome =
            InsertCommand(std::move(*picture), message, encrypted ? kEncryptedMessage : kPlainTextMessage, method, *key,
                          LocaleDecimalSeparator(), steps);
        if (!outcome.ok) {
            ReportAbout(io, ShownName(image), outcome.message);
            return kExitFailed;
        }
        // A refusal at this point costs only the work in memory: IMAGE has not been written to and
        // OUT has not been opened.
        if (!inTheWay.empty()) {
            if (!options.flag("--replace")) {
                ReportAbout(io, ShownName(image),
                            "already holds a hidden message (" + HiddenMessageList(inTheWay) +
                                "); pass --replace to remove it first");
                return kExitFailed;
            }
            // Runs after the new message is in place, on the picture that holds it. Method, key
            // and length go along to describe the new message, and the read-back below would catch
            // a removal that harmed it.
            RemoveMessages(outcome.picture, inTheWay, method, *key, n, GeneralRandomSource(), options.flag("--harder"));
        }
        // Success is what the file gives back, not what was handed to the writer; standard output is checked
        // before anything goes out.
        const auto problemIn = [&](const LoadResult& readBack) {
            return readBack.ok ? ReadBackProblem(readBack.picture, method, *key, message,
                                                 encrypted ? kEncryptedMessage : kPlainTextMessage)
                               : "it cannot be read back (" + readBack.error.toStdString() + ")";
        };
        if (target->path == "-") {
            // One encoding serves both the test and the output: the bytes that were read back are
            // the very ones that Emit sends.
            const std::optional<QByteArray> png = EncodePng(outcome.picture, io);
            if (!png)
                return kExitFailed;
            outcome.picture = Picture(); // the bytes are read back into its room
            if (const std::string problem =
                    problemIn(LoadPictureFromBytes(*png, QStringLiteral("standard output.png")));
                !problem.empty()) {
                ReportAbout(io, "standard output",
                            "was written, but the message does not come back from it: " + problem);
                return kExitFailed;
            }
            if (!Emit(*png, io))
                return kExitFailed;
        } else {
            // Read back before it is synced and named: the check overlaps the disk's writing, and a file that does
            // not give the message back never takes OUT's name.
            const int saved = Save(outcome.picture, *target, io, [&](QIODevice* written) {
                const SpareWords room; // the file is read back into the pages of the picture it was written from
                outcome.picture = Picture();
                const std::string problem =
                    problemIn(LoadPictureFromDevice(written, QString::fromStdString(target->path)));
                // An empty string lets the save go on; any other text stops it and becomes the
                // error that Save reports.
                return problem.empty()
                           ? QString()
                           : QString::fromStdString("not saved: the message does not come back from it: " + problem);
            });
            if (saved != kExitOk)
                return saved;
        }
        // Told last, when the file has its name or the bytes have been sent, so a success message
        // is not followed by a failure.
        InformAbout(io, target->path == "-" ? "standard output" : target->path, outcome.message);
        return kExitOk;
    }

private:
    static std::string messageFileOption(const OptionParser& options)
    {
        return options.value("--message").value_or("-");
    }
};

// Looks for a message in each picture with one key for all of them. The reports, the message text
// and the JSON lines are kept apart, so that a script can read standard output alone.
class ExtractCommandLine final : public Command
{
public:
    std::string name() const override { return "extract"; }
    std::string summary() const override { return "find a hidden message in a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli extract [--state FILE | --no-password] [--json] IMAGE...\n"
               "Looks for a hidden message as Extract does: Naive first, then Random X with the key of the\n"
               "options (without either, the state named by VELBRANT_STATE, else the no-password pass phrase).\n"
               "A plain-text message goes to standard output byte for byte; an encrypted one as printable cipher\n"
               "text, one line of 80 characters per output line. With several pictures every output line starts\n"
               "with the picture's name and \": \". IMAGE \"-\" reads one picture from standard input. What the\n"
               "window would report goes to standard error.\n"
               "  --state FILE     key from the diary in FILE (\"-\": standard input)\n"
               "  --no-password    key from the no-password pass phrase\n"
               "  --json           one JSON object per picture and line instead: image, found, method, flag,\n"
               "                   encrypted, length, share, encoding (text or base64) and message\n"
               "Exit status: 0 every picture held a message, 1 one did not or failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--no-password", "--json"}, {"--state"});
        if (!options.parse(args, io))
            return kExitUsage;
        // A reference into options, which outlives the loop.
        const std::vector<std::string>& images = options.positional();
        if (images.empty())
            return options.usageError(io, "expected IMAGE");
        // The bare option is tested here, not VELBRANT_STATE: a variable that is set gives way to
        // --no-password without an error.
        if (options.value("--state") && options.flag("--no-password"))
            return options.usageError(io, "give either --state FILE or --no-password");
        // The first test takes all "-" pictures as one reader and sets them against the state; the
        // second refuses "-" given twice among the pictures, which the first would count once.
        if (StandardInputTwice({StateFor(options) == "-", std::count(images.begin(), images.end(), "-") > 0}) ||
            std::count(images.begin(), images.end(), "-") > 1)
            return options.usageError(io, "standard input can give only one of the state and one IMAGE");
        // Fetched once before the loop, so a bad state ends the command before any picture is
        // opened.
        const std::optional<KeyMaterial> key = KeyFromOptions(options, io);
        if (!key)
            return kExitFailed;

        const bool json = options.flag("--json");
        bool all = true;
        for (const std::string& image : images) {
            const std::string name = ShownName(image);
            // A single picture gets no prefix, which is what keeps its plain message byte for byte
            // in PrintPrefixed.
            const std::string prefix = images.size() > 1 ? name + ": " : "";
            std::string reason;
            const std::optional<Picture> picture = LoadImage(image, io, &reason);
            // A picture that fails spoils the exit status but not the rest of the run. In JSON it
            // still gets its line, so the output has one line for each name given.
            if (!picture) {
                all = false;
                if (json)
                    io.out << JsonErrorLine(name, reason) << '\n';
                continue;
            }
            const ExtractOutcome outcome = RunExtract(*picture, *key, false, LocaleDecimalSeparator());
            // The same texts count as information when a message was found and as errors when none
            // was.
            for (const std::string& message : outcome.messages) {
                if (outcome.found)
                    InformAbout(io, name, message);
                else
                    ReportAbout(io, name, message);
            }
            all = all && outcome.found;
            // A picture without a message gets a JSON line too, with found false; in plain output
            // it leaves nothing on standard output.
            if (json) {
                printJson(io, name, *picture, outcome);
                continue;
            }
            if (!outcome.found)
                continue;
            if (outcome.flag == kPlainTextMessage) {
                PrintPrefixed(io.out, prefix, outcome.text);
            } else if (outcome.flag == kEncryptedMessage) {
                // Lines joined by CR in the window; a terminal and a pipe want LF.
                PrintPrefixed(io.out, prefix, MessageForTerminal(PrintableCipherText(outcome.text)) + '\n');
            }
            // Any other flag: the window puts the message on no page, so nothing is printed.
        }
        return all ? kExitOk : kExitFailed;
    }

private:
    static void printJson(CliIO& io, const std::string& name, const Picture& picture, const ExtractOutcome& outcome)
    {
        io.out << "{\"image\":" << JsonString(name) << ",\"found\":" << (outcome.found ? "true" : "false");
        // The other fields exist only beside "found":true, so a reader has to test found before
        // asking for them.
        if (outcome.found) {
            const auto length = static_cast<int64_t>(outcome.text.size());
            // A JSON string can carry only text. An encrypted message, or a plain one that is not
            // UTF-8, such as the single byte 0xFF, goes out as base64, and encoding tells the
            // reader which form it is.
            const bool text = outcome.flag == kPlainTextMessage && IsUtf8Text(outcome.text);
            // The share of the whole capacity in percent: 250 bytes in a capacity of 1000 give 250
            // * 100 / 1000 = 25. Length counts the hidden bytes, not the longer base64 text, and
            // leaves out the frame.
            const float share = static_cast<float>(length) * 100.0f /
                                static_cast<float>(Capacity(picture.Width(), picture.Height(), outcome.method));
            io.out << ",\"method\":\"" << MethodKey(outcome.method) << "\",\"flag\":" << outcome.flag
                   << ",\"encrypted\":" << (outcome.flag == kEncryptedMessage ? "true" : "false")
                   << ",\"length\":" << length << ",\"share\":" << PercentageText(share, '.') << ",\"encoding\":\""
                   << (text ? "text" : "base64")
                   << "\",\"message\":" << JsonString(text ? outcome.text : Base64Encode(outcome.text));
        }
        io.out << "}\n";
    }
};

// Saves a view of the carrier bits: the letters of --planes choose the planes, and --grey turns
// the colours off. The source picture is only read.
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
        // Capitals and repeated letters pass. An empty value passes as well, since it holds no
        // wrong letter, and then no plane is shown.
        if (planes.find_first_not_of("rgbRGB") != std::string::npos)
            return "--planes takes letters of r, g and b, not '" + planes + "'";
        return {};
    }
    int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) override
    {
        std::string planes = planesOption(options);
        // Setting bit 0x20 lowers an ASCII letter: 'R' is 0x52 and becomes 0x72, 'r'. This is
        // right for letters only, and usageProblem has let nothing else through.
        std::transform(planes.begin(), planes.end(), planes.begin(), [](char c) { return c | 0x20; });
        auto has = [&](char c) { return planes.find(c) != std::string::npos; };
        const std::optional<Picture> picture = LoadImage(image, io, nullptr, 1);
        if (!picture)
            return kExitFailed;
        // With "--planes GB --grey" the four switches are false, true, true and false: no red,
        // green and blue shown, no colour.
        return Save(CovertImageOf(has('r'), has('g'), has('b'), !options.flag("--grey"), *picture), *target, io);
    }

private:
    static std::string planesOption(const OptionParser& options) { return options.value("--planes").value_or("rgb"); }
};

// Wipes carrier bits in one of two ways and saves the result. Unlike insert it does not look for a
// message first and does not read the file back.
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
        // Both wipes give the same kind of outcome, so refusal and saving are handled once below.
        // The generator is used by Random clear alone.
        const WipeOutcome outcome = options.flag("--random")
                                        ? RandomClearCommand(*picture, GeneralRandomSource(), options.flag("--harder"))
                                        : ClearToZeroCommand(*picture);
        if (!outcome.ok) {
            ReportAbout(io, ShownName(image), outcome.message);
            return kExitFailed;
        }
        return Save(outcome.picture, *target, io);
    }
};

// Reports what each method can hold, worked out from width and height alone, so a file's pixels
// need not be decoded and no key is asked for.
class CapacityCommandLine final : public Command
{
public:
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
               "With several pictures every line starts with the picture's name and \": \".\n"
               "  --json   one JSON object per picture and line instead: image, width, height, and for naive\n"
               "           and randomx each its capacity and largest_message\n"
               "Exit status: 0 printed for every picture, 1 one failed, 2 wrong usage.\n";
    }
    int execute(const std::vector<std::string>& args, CliIO& io) override
    {
        OptionParser options(name(), {"--json"}, {});
        if (!options.parse(args, io))
            return kExitUsage;
        const std::vector<std::string>& images = options.positional();
        if (images.empty())
            return options.usageError(io, "expected IMAGE");
        // A second "-" would find standard input already used up by the first.
        if (std::count(images.begin(), images.end(), "-") > 1)
            return options.usageError(io, "standard input can give only one IMAGE");
        // Done once, before the first picture is opened.
        ConfigureImageReaders();
        bool all = true;
        for (const std::string& image : images) {
            const std::string name = ShownName(image);
            std::string reason;
            const std::optional<std::pair<int32_t, int32_t>> size = ImageSize(image, io, reason);
            // ImageSize has filled reason by now; the loop goes on with the next picture and the
            // exit status keeps the failure.
            if (!size) {
                all = false;
                if (options.flag("--json"))
                    io.out << JsonErrorLine(name, reason) << '\n';
                continue;
            }
            const auto [w, h] = *size;
            if (options.flag("--json")) {
                io.out << "{\"image\":" << JsonString(name) << ",\"width\":" << w << ",\"height\":" << h;
                // Each round writes its own leading comma, which is right because image, width and
                // height always stand before it. A line so has the form
                // {"image":...,"width":...,"height":...,"naive":{...},"randomx":{...}}.
                for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
                    io.out << ",\"" << MethodKey(method) << "\":{\"capacity\":" << Capacity(w, h, method)
                           << ",\"largest_message\":" << LargestMessage(w, h, method) << '}';
                io.out << "}\n";
                continue;
            }
            const std::string prefix = images.size() > 1 ? name + ": " : "";
            // Naive comes first here as in the JSON line, so both forms list the methods in the
            // same order.
            for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
                io.out << prefix << MethodKey(method) << ": " << Capacity(w, h, method) << " bytes, largest message "
                       << LargestMessage(w, h, method) << " bytes\n";
        }
        return all ? kExitOk : kExitFailed;
    }
};

} // namespace

// The classes sit in an unnamed namespace and cannot be named from another source file, so their
// registration has to stand in this one. A new command here needs its own line.
VELBRANT_REGISTER_COMMAND(InsertCommandLine);
VELBRANT_REGISTER_COMMAND(ExtractCommandLine);
VELBRANT_REGISTER_COMMAND(CovertCommandLine);
VELBRANT_REGISTER_COMMAND(ClearCommandLine);
VELBRANT_REGISTER_COMMAND(CapacityCommandLine);
