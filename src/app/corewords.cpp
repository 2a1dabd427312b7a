#include "app/corewords.h"

#include <QLocale>
#include <QStringList>

#include <charconv>
#include <cstring>

QString CoreWords::cipherRefusal(CipherRefusal refusal)
{
    switch (refusal) {
    case CipherRefusal::EmptyPlainText:
        return tr("Input plaintext is empty.");
    case CipherRefusal::EmptyCipherText:
        return tr("encrypted message is empty.");
    case CipherRefusal::WrongCipherTextSize:
        return tr("Wrong size of encrypted message.");
    case CipherRefusal::NotValidAfterDecrypting:
        return tr("Decrypted message does not seem to be valid.");
    case CipherRefusal::None:
        break;
    }
    return {};
}

QString CoreWords::decrypted(std::size_t characters)
{
    return tr("Decrypted message contains %1 characters.").arg(characters);
}

QString CoreWords::notCipherText()
{
    return tr("The Encryption page does not hold encrypted text. Press Encrypt first, or untick Use encrypted text.");
}

namespace {

QString FileStateText(StateTextProblem problem, int systemError)
{
    switch (problem) {
    case StateTextProblem::LargerThanLimit:
        return CoreWords::tr("The state file \"%1\" is larger than 1 MiB.");
    case StateTextProblem::NotUtf8:
        return CoreWords::tr("The state file \"%1\" is not UTF-8 text.");
    case StateTextProblem::NoStateLine:
        return CoreWords::tr("The state file \"%1\" holds no state text: its [PasswordState] line is missing.");
    case StateTextProblem::Missing:
        return CoreWords::tr("The state file \"%1\" does not exist.");
    case StateTextProblem::PermissionDenied:
        return CoreWords::tr("The state file \"%1\" cannot be read: permission denied.");
    case StateTextProblem::CannotRead:
        return CoreWords::tr("The state file \"%1\" cannot be read: %2.")
            .arg(QStringLiteral("%1"), QString::fromLocal8Bit(std::strerror(systemError)));
    case StateTextProblem::Folder:
        return CoreWords::tr("The state file \"%1\" is a folder, not a file.");
    case StateTextProblem::NotRegular:
        return CoreWords::tr("The state file \"%1\" is not a regular file.");
    case StateTextProblem::None:
        break;
    }
    return {};
}

QString ClipboardStateText(StateTextProblem problem)
{
    switch (problem) {
    case StateTextProblem::LargerThanLimit:
        return CoreWords::tr("The clipboard text is larger than 1 MiB.");
    case StateTextProblem::NotUtf8:
        return CoreWords::tr("The clipboard text is not UTF-8 text.");
    case StateTextProblem::NoStateLine:
        return CoreWords::tr("The clipboard text holds no state text: its [PasswordState] line is missing.");
    default:
        break;
    }
    return {};
}

// The tool's rounding, and then the locale's separator: Qt's own rounding of a half differs.
QString Fixed(double value, int decimals)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    QString shown = QString::fromLatin1(text, static_cast<qsizetype>(end.ptr - text));
    shown.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return shown;
}

QString Percent(double share)
{
    return QLocale().toString(static_cast<qlonglong>(WholePercent(share)));
}

} // namespace

QString CoreWords::stateText(const StateTextResult& refused)
{
    if (refused.source == StateSource::Clipboard)
        return ClipboardStateText(refused.problem);
    // The name as the system gives it; a name that is not UTF-8 shows U+FFFD where the file name differs.
    const QString text = FileStateText(refused.problem, refused.systemError);
    return text.arg(QString::fromUtf8(refused.name.data(), static_cast<qsizetype>(refused.name.size())));
}

QString CoreWords::convertError(const EConvertError& error)
{
    const QString value = QString::fromUtf8(error.text().data(), static_cast<qsizetype>(error.text().size()));
    return error.problem() == ConvertProblem::NotADate ? tr("'%1' is not a valid date").arg(value)
                                                       : tr("'%1' is not a valid floating point value").arg(value);
}

QString CoreWords::unjudgeable(Unjudgeable reason)
{
    switch (reason) {
    case Unjudgeable::TooSmall:
        return tr("too small");
    case Unjudgeable::FewLevels:
        return tr("too few grey levels, as in a palette or 1-bit picture");
    case Unjudgeable::NoStructure:
        return tr("no structure for the predictor");
    case Unjudgeable::No:
        break;
    }
    return {};
}

QString CoreWords::verdict(const Detectability& result)
{
    switch (result.verdict) {
    case Verdict::Sequential:
        return tr("A hidden message starting at the top is plain to see");
    case Verdict::Suspected:
        return tr("A detector would suspect a hidden message (about %1 % of the samples by weighted stego, %2 % by "
                  "sample pairs)")
            .arg(Percent(result.suspectedShare), Percent(result.samplePairShare));
    case Verdict::CannotJudge:
        if (result.unjudgeable == Unjudgeable::No)
            return tr("Cannot judge this picture");
        return tr("Cannot judge this picture: %1").arg(unjudgeable(result.unjudgeable));
    case Verdict::Untouched:
        break;
    }
    return tr("Looks like an untouched picture");
}

QString CoreWords::trainedDetector(double shareOfLargest, TrainedAgainst hiding)
{
    return tr("A trained detector would be right about %1 % of the time")
        .arg(Percent(TrainedDetectorRightShare(shareOfLargest, hiding)));
}

QString CoreWords::share(double value)
{
    return Fixed(value, 3);
}

QString CoreWords::detectabilitySummary(const Detectability& result)
{
    const auto shown = [](double estimate) { return share(ShownShare(estimate)); };
    return tr("weighted stego R %1 G %2 B %3")
               .arg(shown(result.weightedStego[0]), shown(result.weightedStego[1]), shown(result.weightedStego[2])) +
           QLatin1Char('\n') +
           tr("sample pairs R %1 G %2 B %3, chi-square span %4")
               .arg(shown(result.samplePairs[0]), shown(result.samplePairs[1]), shown(result.samplePairs[2]),
                    share(result.sequentialSpan)) +
           QLatin1Char('\n') + verdict(result);
}

namespace {

QString Figure(const PictureProblem& problem, std::size_t k)
{
    return QString::number(problem.figures[k]);
}

} // namespace

QString CoreWords::pictureProblem(const PictureProblem& problem)
{
    const auto cause = [&problem] {
        return problem.causes.isEmpty() ? QString() : pictureProblem(problem.causes.front());
    };
    switch (problem.kind) {
    case PictureProblemKind::EmptyFile:
        return tr("the file is empty");
    case PictureProblemKind::Missing:
        return tr("the file does not exist");
    case PictureProblemKind::Folder:
        return tr("it is a folder");
    case PictureProblemKind::CannotOpen:
        return tr("the file cannot be opened (%1)").arg(problem.text);
    case PictureProblemKind::NotRegular:
        return tr("it is not a regular file");
    case PictureProblemKind::UnknownContent:
        return tr("the name has no extension and the content is not a known picture format");
    case PictureProblemKind::NoReader:
        return tr("no reader for the extension \".%1\"").arg(problem.text);
    case PictureProblemKind::ReaderSays:
        return tr("the %1 reader says \"%2\"").arg(problem.format, problem.text);
    case PictureProblemKind::TooBig:
        return tr("it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may take")
            .arg(Figure(problem, 0), Figure(problem, 1), Figure(problem, 2), Figure(problem, 3));
    case PictureProblemKind::FileTooBig:
        return tr("it is too big: the file has %1 MB, more than the %2 MB a picture may take")
            .arg(Figure(problem, 0), Figure(problem, 1));
    case PictureProblemKind::NoMemoryFor:
        return tr("there is not enough memory for %1 x %2 pixels").arg(Figure(problem, 0), Figure(problem, 1));
    case PictureProblemKind::NotConvertible:
        return tr("the picture could not be converted to 8-bit RGB");
    case PictureProblemKind::Truncated:
        return tr("the file is truncated or damaged");
    case PictureProblemKind::NoPicture:
        return tr("there is no picture to save");
    case PictureProblemKind::NoDevice:
        return tr("the %1 writer has no open device to write to").arg(problem.format);
    case PictureProblemKind::WritingFailed: {
        QStringList causes;
        for (const PictureProblem& each : problem.causes)
            causes << pictureProblem(each);
        return tr("writing %1 failed (%2)").arg(problem.format, causes.join(QStringLiteral("; ")));
    }
    case PictureProblemKind::TooBigForBmp:
        return tr("the picture is too big for a BMP file");
    case PictureProblemKind::NoMemory:
        return tr("there is not enough memory");
    case PictureProblemKind::PngNotWritten:
        return tr("the PNG data could not be written");
    case PictureProblemKind::PngBandsOutOfOrder:
        return tr("the bands came out of order");
    case PictureProblemKind::PngCompressorRoom:
        return tr("the compressor had too little room");
    case PictureProblemKind::PngBandNotJoined:
        return tr("the compressed band could not be joined to the next");
    case PictureProblemKind::NoSpace:
        return tr("No space left on device");
    case PictureProblemKind::Exists:
        return tr("the file exists");
    case PictureProblemKind::FolderMissing:
        return tr("the folder \"%1\" does not exist").arg(problem.text);
    case PictureProblemKind::NameIsFolder:
        return tr("Filename refers to a directory");
    case PictureProblemKind::NoExtensionForWriter:
        return tr("the name has no extension to choose a writer by");
    case PictureProblemKind::NoWriter:
        return tr("no writer for the extension \".%1\"").arg(problem.text);
    case PictureProblemKind::WrittenUnreadable:
        return tr("the written file cannot be read back (%1)").arg(problem.text);
    case PictureProblemKind::NotGivenBack:
        return tr("the written file does not give the picture back: %1").arg(cause());
    case PictureProblemKind::System:
    case PictureProblemKind::CallersCheck:
        return problem.text;
    case PictureProblemKind::CannotReadBack:
        return tr("the file cannot be read back (%1)").arg(cause());
    case PictureProblemKind::OtherSize:
        return tr("it gives back %1 x %2 pixels instead of %3 x %4")
            .arg(Figure(problem, 0), Figure(problem, 1), Figure(problem, 2), Figure(problem, 3));
    case PictureProblemKind::OtherColours:
        return tr("it gives back other colours than were written, the first at pixel %1, %2")
            .arg(Figure(problem, 0), Figure(problem, 1));
    case PictureProblemKind::NoMemoryToReadBack:
        return tr("there is not enough memory to read it back");
    case PictureProblemKind::None:
        break;
    }
    return {};
}

QString CoreWords::cannotLoad(const QString& name, const PictureProblem& problem)
{
    return tr("Cannot load picture \"%1\": %2.").arg(name, pictureProblem(problem));
}

QString CoreWords::cannotSave(const QString& name, const PictureProblem& problem)
{
    return tr("Cannot save picture \"%1\": %2.").arg(name, pictureProblem(problem));
}
