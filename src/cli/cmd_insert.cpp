/*
 * Hides a message in a picture and lets the result out after a check that it can be read back.
 * Data runs in one line: key, message, picture, refusal checks, Hide, then either a checked PNG
 * for standard output or a save to a file. Each step that can refuse reports its reason and ends
 * the run, with the cheaper checks placed before the insert. The picture is moved from step to
 * step instead of copied, so the order of the steps matters.
 */
#include "cli/clio.h"
#include "cli/command.h"
#include "cli/imageinput.h"
#include "cli/picturetofile.h"
#include "cli/picturewords.h"
#include "cli/report.h"
#include "cli/steganowords.h"
#include "cli/stegoptions.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"
#include "stegano/replace.h"
#include "workflow/checkedsave.h"
#include "workflow/hide.h"
#include "workflow/keys.h"

#include <QSettings>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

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
        return "Usage: velbrant-cli insert (--state FILE | --no-password) [--method naive|randomx|adaptive]\n"
               "                           [--encrypted] [--message FILE] [--harder] [--replace] [--force]\n"
               "                           IMAGE OUT\n"
               "Hides the message in the carrier bits of IMAGE, as Insert does, and saves the result as OUT\n"
               "(PNG or BMP, by its extension; \"-\": PNG on standard output). The message is the bytes of FILE,\n"
               "or of standard input. IMAGE \"-\" reads the picture from standard input.\n"
               "  --state FILE       key from the diary in FILE (\"Use password\" ticked; \"-\": standard input;\n"
               "                     without it and --no-password, the file VELBRANT_STATE names)\n"
               "  --no-password      key from the no-password pass phrase (\"Use password\" unticked)\n"
               "  --method M         naive, randomx (default) or adaptive; Naive uses no key. Adaptive hides in the\n"
               "                     samples where a change is hardest to see and says so when the message is\n"
               "                     longer than it recommends\n"
               "  --encrypted        the message is printable cipher text; its bytes are hidden, flagged encrypted\n"
               "                     (refused unless it reads as whole cipher blocks)\n"
               "  --message FILE     read the message from FILE; \"-\" or none: standard input\n"
               "  --harder           hide by +1 or -1 steps (\"Harder to detect\"): the same hidden bits, but the\n"
               "                     detectors of lowest-bit replacement do not see them (Adaptive always does)\n"
               "  --replace          remove a message IMAGE already holds (found as extract finds it, or, with a\n"
               "                     state, hidden without a password) first; without it such a picture is refused\n"
               "  --force            replace OUT when it exists\n"
               "OUT is read back before it takes its name; unless it gives the message back, the command fails\n"
               "and OUT keeps what it held.\n"
               "Exit status: 0 hidden, saved and checked, 1 refused or failed, 2 wrong usage.\n";
    }

protected:
    std::string usageProblem(const OptionParser& options) const override
    {
        // StateFor covers more than the typed option: the state may also come from the
        // environment, which is why --state is looked at separately below.
        const bool withState = StateFor(options).has_value();
        // Exactly one key source must hold. Neither gives false == false and is refused; a state
        // together with --no-password gives true == true and is refused too. The second half
        // catches a typed --state that StateFor does not return.
        if (withState == options.flag("--no-password") || (options.value("--state") && !withState))
            return "give either --state FILE or --no-password";
        // The message counts as standard input when --message is absent, so IMAGE "-" needs a
        // --message that names a file. Indexing the first positional needs at least one to be
        // there already.
        if (StandardInputTwice(
                {StateFor(options) == "-", messageFileOption(options) == "-", options.positional()[0] == "-"}))
            return "standard input can give only one of the state, the message and IMAGE";
        // An empty result must mean that --method was given with an unknown word, since the text
        // below dereferences its value.
        if (!MethodOption(options))
            return "--method takes naive, randomx or adaptive, not '" + *options.value("--method") + "'";
        return {};
    }
    int run(const OptionParser& options, const std::string& image, const OutputTarget* target, CliIO& io) override
    {
        const std::string messageFile = messageFileOption(options);
        // Dereferenced without a check: usageProblem has to have accepted the options first.
        const SteganoMethod method = *MethodOption(options);
        // The key comes first, so a bad state ends the run before the message and the picture are
        // read.
        const std::optional<KeyMaterial> key = KeyFromOptions(options, io);
        if (!key)
            return kExitFailed;
        const std::optional<std::string> input = ReadInput(messageFile, io, "the message");
        if (!input)
            return kExitFailed;
        const bool encrypted = options.flag("--encrypted");
        std::string message = *input;
        if (encrypted) {
            // Turns the printable text back into the cipher bytes. From here on message holds
            // those bytes, so the size checks below count what is really hidden and not the longer
            // printable form.
            CipherBytesOutcome cipher = CipherBytesToHide(*input);
            if (!cipher.ok) {
                ReportAbout(io, ShownName(messageFile),
                            "not encrypted text (printable cipher text of whole blocks); encrypt it first, or leave "
                            "out --encrypted");
                return kExitFailed;
            }
            message = std::move(cipher.bytes);
        }
        // Not const, because the picture is later moved into Hide.
        std::optional<Picture> picture = LoadImage(image, io);
        if (!picture)
            return kExitFailed;

        // Taken now because message is moved into the request below, while the size is needed
        // again for the recommendation.
        const auto n = static_cast<int64_t>(message.size());
        // Checked on the loaded picture before any search or change, so a message that cannot go
        // in costs little time.
        if (const InsertRefusal refusal = InsertRefusalFor(*picture, n, method); refusal.Refused()) {
            ReportAbout(io, ShownName(image), InsertRefusalText(refusal));
            return kExitFailed;
        }
        HideRequest request;
        // Leaves message moved from; later steps use request.message, which the PNG check also
        // compares against.
        request.message = {std::move(message), encrypted ? kEncryptedMessage : kPlainTextMessage, method, *key};
        // The tool knows a diary only as the key of this insert.
        request.otherKeys =
            OtherKnownKeys(StateFor(options).has_value(), NoPasswordKey(*WindowSettings()), std::nullopt);
        request.harder = options.flag("--harder");
        // Looked for before Insert writes into the picture itself (the tool holds no second copy of a large photo),
        // and a picture refused for it costs no insert.
        const std::vector<HiddenMessage> inTheWay = MessagesInTheWayOf(*picture, request);
        // Without --replace, finding a message is a refusal and the picture is left alone. With
        // it, the same list goes on to Hide, so what was found here is what Hide is told about.
        if (!inTheWay.empty() && !options.flag("--replace")) {
            ReportAbout(io, ShownName(image), MessagesInTheWayText(inTheWay));
            return kExitFailed;
        }
        // Advice, not a refusal: the run goes on after the remark. It has to stand before Hide,
        // since the width and height are read from a picture that is moved away there.
        if (const std::optional<int64_t> recommended = AboveRecommended(picture->Width(), picture->Height(), n, method))
            InformAbout(io, ShownName(image), AboveRecommendedText(*recommended));
        // The picture is empty of use after this move; the changed one comes back in
        // outcome.picture.
        InsertOutcome outcome = Hide(std::move(*picture), request, inTheWay);
        // Hide can still refuse after the earlier checks, so its own refusal is reported the same
        // way.
        if (!outcome.ok) {
            ReportAbout(io, ShownName(image), InsertRefusalText(outcome.refusal));
            return kExitFailed;
        }
        // Success is what the file gives back, not what was handed to the writer; standard output is checked
        // before anything goes out.
        if (target->path == "-") {
            // Moves just the picture out of outcome; outcome.share stays valid for the closing
            // remark.
            const CheckedPng png =
                EncodeCheckedPng(std::move(outcome.picture), request.message, QStringLiteral("standard output.png"));
            // A failure to encode is told apart from a failure of the check that follows it, as
            // the user needs a different message for each.
            if (!png.writeError.isNone()) {
                ReportAbout(io, "standard output", PictureProblemText(png.writeError));
                return kExitFailed;
            }
            // Two cases: the encoded PNG could not be read at all, or it was read but did not give
            // the message back. The first has a picture problem to quote, the second a read-back
            // problem.
            if (!png.ok) {
                const std::string problem = png.unreadable.isNone()
                                                ? ReadBackProblemText(png.problem)
                                                : CannotBeReadBackText(PictureProblemText(png.unreadable));
                ReportAbout(io, "standard output", StandardOutputMessageLostText(problem));
                return kExitFailed;
            }
            // The first bytes leave here, after the checks, since output sent down a pipe cannot
            // be taken back.
            if (!Emit(png.png, io))
                return kExitFailed;
        } else {
            // The save reads the whole file back before it is synced and named: a file that does not give the picture,
            // and with it the message, back never takes OUT's name.
            const int saved = Save(outcome.picture, *target, io, NotSavedMessageLostText());
            // Passes on Save's own exit code instead of folding it into kExitFailed.
            if (saved != kExitOk)
                return saved;
        }
        // Reached by both branches after their checks, so the success remark is not given for a
        // result that failed to read back.
        InformAbout(io, target->path == "-" ? "standard output" : ShownName(target->path), InsertedText(outcome.share));
        return kExitOk;
    }

private:
    static std::string messageFileOption(const OptionParser& options)
    {
        // The default "-" makes standard input the source when no file is named, both for reading
        // and for the clash check in usageProblem.
        return options.value("--message").value_or("-");
    }
};

} // namespace

VELBRANT_REGISTER_COMMAND(InsertCommandLine);
