/*
 * Turns what the detectors and the picture code report into English, mostly fragments that a
 * caller puts after a name or a colon. The switches have no default label; a value with nothing
 * special to say breaks out to the return at the end. PictureProblemText calls itself for a
 * problem that carries causes, so one text can hold the reasons of another.
 */
#include "cli/picturewords.h"

#include <charconv>

// The fragment has no capital and no full stop because VerdictText puts it after a colon. The
// empty string for No tells VerdictText to leave the colon out.
std::string UnjudgeableText(Unjudgeable reason)
{
    switch (reason) {
    case Unjudgeable::TooSmall:
        return "too small";
    case Unjudgeable::FewLevels:
        return "too few grey levels, as in a palette or 1-bit picture";
    case Unjudgeable::NoStructure:
        return "no structure for the predictor";
    case Unjudgeable::No:
        break;
    }
    return "";
}

std::string VerdictText(const Detectability& result)
{
    switch (result.verdict) {
    case Verdict::Sequential:
        return "A hidden message starting at the top is plain to see";
    case Verdict::Suspected:
        return "A detector would suspect a hidden message (about " +
               std::to_string(WholePercent(result.suspectedShare)) + " % of the samples by weighted stego, " +
               std::to_string(WholePercent(result.samplePairShare)) + " % by sample pairs)";
    // The braces give reason a scope of its own; without them the jump to the next case label
    // would cross its initialization, which C++ does not allow.
    case Verdict::CannotJudge: {
        const std::string reason = UnjudgeableText(result.unjudgeable);
        return reason.empty() ? "Cannot judge this picture" : "Cannot judge this picture: " + reason;
    }
    case Verdict::Untouched:
        break;
    }
    return "Looks like an untouched picture";
}

// shareOfLargest is the size of the message, not a probability: TrainedDetectorRightShare turns it
// into the share of right answers, and only that is shown as a percentage.
std::string TrainedDetectorText(double shareOfLargest, TrainedAgainst hiding)
{
    return "A trained detector would be right about " +
           std::to_string(WholePercent(TrainedDetectorRightShare(shareOfLargest, hiding))) + " % of the time";
}

std::string ShareText(double value)
{
    // Not printf: under the process locale it would write a decimal comma.
    char text[32];
    // to_chars writes no terminating zero, so the string is built from the start and end pointers.
    // 0.5 gives "0.500" and 0.0004 gives "0.000". The 32 characters hold a sign, 27 digits, the
    // point and three decimals, so value must stay below that size.
    return {text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr};
}

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// k is not checked here: a problem must carry as many figures as the case for its kind reads, in
// the order that case expects.
std::string Figure(const PictureProblem& problem, std::size_t k)
{
    return std::to_string(problem.figures[k]);
}

} // namespace

std::string PictureProblemText(const PictureProblem& problem)
{
    // Takes the first cause only, for the kinds that have a single reason behind them. The test
    // for an empty list comes first because front needs an element. Being a lambda, it does its
    // work only in the cases that call it.
    const auto cause = [&problem] {
        return problem.causes.isEmpty() ? std::string() : PictureProblemText(problem.causes.front());
    };
    switch (problem.kind) {
    case PictureProblemKind::EmptyFile:
        return "the file is empty";
    case PictureProblemKind::Missing:
        return "the file does not exist";
    case PictureProblemKind::Folder:
        return "it is a folder";
    case PictureProblemKind::CannotOpen:
        return "the file cannot be opened (" + Utf8(problem.text) + ")";
    case PictureProblemKind::NotRegular:
        return "it is not a regular file";
    case PictureProblemKind::UnknownContent:
        return "the name has no extension and the content is not a known picture format";
    case PictureProblemKind::NoReader:
        return "no reader for the extension \"." + Utf8(problem.text) + "\"";
    case PictureProblemKind::ReaderSays:
        return "the " + Utf8(problem.format) + " reader says \"" + Utf8(problem.text) + "\"";
    case PictureProblemKind::TooBig:
        // The figures are width, height, the MB needed and the MB allowed: 4000, 3000, 46 and 40
        // read "it is too big: 4000 x 3000 pixels need 46 MB, more than the 40 MB a picture may
        // take".
        return "it is too big: " + Figure(problem, 0) + " x " + Figure(problem, 1) + " pixels need " +
               Figure(problem, 2) + " MB, more than the " + Figure(problem, 3) + " MB a picture may take";
    case PictureProblemKind::FileTooBig:
        return "it is too big: the file has " + Figure(problem, 0) + " MB, more than the " + Figure(problem, 1) +
               " MB a picture may take";
    case PictureProblemKind::NoMemoryFor:
        return "there is not enough memory for " + Figure(problem, 0) + " x " + Figure(problem, 1) + " pixels";
    case PictureProblemKind::NotConvertible:
        return "the picture could not be converted to 8-bit RGB";
    case PictureProblemKind::Truncated:
        return "the file is truncated or damaged";
    case PictureProblemKind::NoPicture:
        return "there is no picture to save";
    case PictureProblemKind::NoDevice:
        return "the " + Utf8(problem.format) + " writer has no open device to write to";
    case PictureProblemKind::WritingFailed: {
        std::string causes;
        // Here each cause is told, unlike in the cases that use the lambda. The separator is
        // chosen while causes still holds the earlier ones, so none leads the list: NoMemory and
        // NoSpace give "there is not enough memory; No space left on device".
        for (const PictureProblem& each : problem.causes)
            causes += (causes.empty() ? "" : "; ") + PictureProblemText(each);
        return "writing " + Utf8(problem.format) + " failed (" + causes + ")";
    }
    case PictureProblemKind::TooBigForBmp:
        return "the picture is too big for a BMP file";
    case PictureProblemKind::NoMemory:
        return "there is not enough memory";
    case PictureProblemKind::PngNotWritten:
        return "the PNG data could not be written";
    case PictureProblemKind::PngBandsOutOfOrder:
        return "the bands came out of order";
    case PictureProblemKind::PngCompressorRoom:
        return "the compressor had too little room";
    case PictureProblemKind::PngBandNotJoined:
        return "the compressed band could not be joined to the next";
    case PictureProblemKind::NoSpace:
        return "No space left on device";
    case PictureProblemKind::Exists:
        return "the file exists";
    case PictureProblemKind::FolderMissing:
        return "the folder \"" + Utf8(problem.text) + "\" does not exist";
    case PictureProblemKind::NameIsFolder:
        return "Filename refers to a directory";
    case PictureProblemKind::NoExtensionForWriter:
        return "the name has no extension to choose a writer by";
    case PictureProblemKind::NoWriter:
        return "no writer for the extension \"." + Utf8(problem.text) + "\"";
    case PictureProblemKind::WrittenUnreadable:
        return "the written file cannot be read back (" + Utf8(problem.text) + ")";
    case PictureProblemKind::NotGivenBack:
        // The cause is worded by this same function, so its text has to read on after the colon;
        // that is why OtherSize and OtherColours begin with "it", meaning the written file.
        return "the written file does not give the picture back: " + cause();
    case PictureProblemKind::System:
    // For these two kinds the text arrives already worded and goes out unchanged, so whoever fills
    // it in decides its language and form.
    case PictureProblemKind::CallersCheck:
        return Utf8(problem.text);
    case PictureProblemKind::CannotReadBack:
        return "the file cannot be read back (" + cause() + ")";
    case PictureProblemKind::OtherSize:
        // The size found comes before the size expected: figures 10, 20, 30, 40 read "it gives
        // back 10 x 20 pixels instead of 30 x 40".
        return "it gives back " + Figure(problem, 0) + " x " + Figure(problem, 1) + " pixels instead of " +
               Figure(problem, 2) + " x " + Figure(problem, 3);
    case PictureProblemKind::OtherColours:
        return "it gives back other colours than were written, the first at pixel " + Figure(problem, 0) + ", " +
               Figure(problem, 1);
    case PictureProblemKind::NoMemoryToReadBack:
        return "there is not enough memory to read it back";
    case PictureProblemKind::None:
        break;
    }
    // None ends here, so an empty result means there was no problem to describe.
    return "";
}
