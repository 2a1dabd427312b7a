/*
 * Looks for a hidden message in each picture named on the command line and prints it raw, with a
 * name prefix, or as a JSON line. The checks and the key come from usageProblem and prepare;
 * onePicture then uses the stored key for one picture and returns how it went. Messages and JSON
 * go to standard output, remarks about a picture to the error side, so the output can be piped.
 */
#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/json.h"
#include "cli/manypictures.h"
#include "cli/report.h"
#include "cli/steganowords.h"
#include "cli/stegoptions.h"
#include "crypto/base64.h"
#include "crypto/message.h"
#include "files/utf8.h"
#include "stegano/commands.h"
#include "stegano/percentage.h"

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

/** With several pictures every output line starts with the picture's name. */
void PrintPrefixed(std::ostream& out, const std::string& prefix, const std::string& text)
{
    // An empty prefix means the bytes go out untouched, without an added line feed; a binary-exact
    // message depends on this.
    if (prefix.empty()) {
        out << text;
        return;
    }
    std::size_t start = 0;
    // With prefix "p: ", "a\nb" becomes "p: a" and "p: b", each ended by a line feed even where
    // the text had none. "a\n" gives one line, as start is then 2, the size of the text. Empty
    // text prints nothing.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out << prefix << text.substr(start, end == std::string::npos ? std::string::npos : end - start) << '\n';
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

class ExtractCommandLine final : public ManyPicturesCommand
{
public:
    ExtractCommandLine() : ManyPicturesCommand({"--no-password", "--json"}, {"--state"}) {}
    std::string name() const override { return "extract"; }
    std::string summary() const override { return "find a hidden message in a picture"; }
    std::string help() const override
    {
        return "Usage: velbrant-cli extract [--state FILE | --no-password] [--json] IMAGE...\n"
               "Looks for a hidden message as Extract does: Naive first, then Random X and Adaptive with the key of\n"
               "the options (without either, the state named by VELBRANT_STATE, else the no-password pass phrase).\n"
               "A plain-text message goes to standard output byte for byte; an encrypted one as printable cipher\n"
               "text, one line of 80 characters per output line. With several pictures every output line starts\n"
               "with the picture's name and \": \". IMAGE \"-\" reads one picture from standard input. What the\n"
               "window would report goes to standard error.\n"
               "  --state FILE     key from the diary in FILE (\"-\": standard input)\n"
               "  --no-password    key from the no-password pass phrase\n"
               "  --json           one JSON object per picture and line instead: image, found, method, flag,\n"
               "                   encrypted, length, share, encoding (text or base64) and message; image_bytes\n"
               "                   (the name in Base64) after image when the name is not UTF-8\n"
               "Exit status: 0 every picture held a message, 1 one did not or failed, 2 wrong usage.\n";
    }

protected:
    std::string usageProblem(const OptionParser& options) const override
    {
        const std::vector<std::string>& images = options.positional();
        // Tests the option itself and not StateFor, so this refusal needs --state to be typed on
        // the command line.
        if (options.value("--state") && options.flag("--no-password"))
            return "give either --state FILE or --no-password";
        // The list holds one entry for all images together, so two "-" images would count as a
        // single use of standard input; the separate count below catches them. An absent state
        // compares unequal to "-".
        if (StandardInputTwice({StateFor(options) == "-", std::count(images.begin(), images.end(), "-") > 0}) ||
            std::count(images.begin(), images.end(), "-") > 1)
            return "standard input can give only one of the state and one IMAGE";
        return {};
    }
    bool prepare(const OptionParser& options, CliIO& io) override
    {
        // Made once and kept for all pictures, since the state may come from standard input, which
        // can be read just once.
        m_key = KeyFromOptions(options, io);
        return m_key.has_value();
    }
    // Needs a prepare that returned true, as m_key is dereferenced without a check. An unreadable
    // picture returns early with its reason filled in by LoadImage and prints no JSON here.
    PictureResult onePicture(const OptionParser&, const PictureArgument& image, CliIO& io, std::string& reason) override
    {
        const std::optional<Picture> picture = LoadImage(image.path, io, &reason);
        if (!picture)
            return PictureResult::Unreadable;
        const ExtractOutcome outcome = RunExtract(*picture, *m_key);
        if (outcome.found)
            InformAbout(io, image.shown, FoundText(outcome.flag, outcome.share));
        else
            ReportAbout(io, image.shown, NothingFoundText(outcome));
        const PictureResult result = outcome.found ? PictureResult::Done : PictureResult::NotDone;
        // Comes before the return for nothing found, so a picture without a message still gets its
        // JSON line with found set to false.
        if (image.json) {
            printJson(io, image.name, outcome);
            return result;
        }
        if (!outcome.found)
            return result;
        // The flag stored with the message picks the form: plain text goes out as it is, cipher
        // bytes are first turned into printable lines.
        if (outcome.flag == kPlainTextMessage) {
            PrintPrefixed(io.out, image.prefix, outcome.text);
        } else if (outcome.flag == kEncryptedMessage) {
            // Lines joined by CR in the window; a terminal and a pipe want LF.
            PrintPrefixed(io.out, image.prefix, MessageForTerminal(PrintableCipherText(outcome.text)) + '\n');
        }
        // Any other flag: the window puts the message on no page, so nothing is printed.
        return result;
    }

private:
    // Empty until prepare has run.
    std::optional<KeyMaterial> m_key;

    static void printJson(CliIO& io, const std::string& name, const ExtractOutcome& outcome)
    {
        JsonObject json;
        json.fileName("image", name).boolean("found", outcome.found);
        // Without a message the object ends after the name and found; the other fields would have
        // no meaning.
        if (outcome.found) {
            // Counts the bytes of the message itself, so for Base64 output it is smaller than the
            // length of the message field: 3 bytes are reported as 3, though they print as 4
            // characters.
            const auto length = static_cast<int64_t>(outcome.text.size());
            // A JSON string holds Unicode text, so plain text that is not valid UTF-8 goes out in
            // Base64, as cipher bytes do. The encoding field tells the reader which one to expect.
            const bool text = outcome.flag == kPlainTextMessage && IsUtf8Text(outcome.text);
            json.text("method", MethodKey(outcome.method))
                .integer("flag", outcome.flag)
                .boolean("encrypted", outcome.flag == kEncryptedMessage)
                .integer("length", length)
                .raw("share", PercentageText(outcome.share.Percentage(), '.'))
                .text("encoding", text ? "text" : "base64")
                .text("message", text ? outcome.text : Base64Encode(outcome.text));
        }
        io.out << json.str() << '\n';
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(ExtractCommandLine);
