#include "app/coremessages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <string>

namespace {

// The order matters where one template's fixed text is a widening of another's: the narrower one comes first.
const std::vector<CoreMessageTemplate> kTemplates = {
    // Encrypt and Decrypt
    {QT_TRANSLATE_NOOP("CoreMessages", "Input plaintext is empty.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "Wrong size of encrypted message.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "Decrypted message does not seem to be valid.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "Decrypted message contains %1 characters.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The Encryption page does not hold encrypted text. Press Encrypt first, or "
                                       "untick Use encrypted text.")},
    // State files and the clipboard's state text
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" is larger than 1 MiB.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" is not UTF-8 text.")},
    {QT_TRANSLATE_NOOP("CoreMessages",
                       "The state file \"%1\" holds no state text: its [PasswordState] line is missing.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" does not exist.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" cannot be read: permission denied.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" cannot be read: %2.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" is a folder, not a file.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The state file \"%1\" is not a regular file.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The clipboard text is larger than 1 MiB.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The clipboard text is not UTF-8 text.")},
    {QT_TRANSLATE_NOOP("CoreMessages", "The clipboard text holds no state text: its [PasswordState] line is missing.")},
    // Numbers of the state text that do not read
    {QT_TRANSLATE_NOOP("CoreMessages", "'%1' is not a valid floating point value")},
    {QT_TRANSLATE_NOOP("CoreMessages", "'%1' is not a valid date")},
    // The lines of the detectability readout and of the check after a save
    {QT_TRANSLATE_NOOP("CoreMessages", "weighted stego R %1 G %2 B %3")},
    {QT_TRANSLATE_NOOP("CoreMessages", "sample pairs R %1 G %2 B %3, chi-square span %4")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file cannot be read back (%1)"), {1}},
    {QT_TRANSLATE_NOOP("CoreMessages", "the written file does not give the picture back: %1"), {1}},
    {QT_TRANSLATE_NOOP("CoreMessages", "it gives back %1 x %2 pixels instead of %3 x %4")},
    {QT_TRANSLATE_NOOP("CoreMessages", "it gives back other colours than were written, the first at pixel %1, %2")},
    {QT_TRANSLATE_NOOP("CoreMessages", "there is not enough memory to read it back")},
    // Pictures
    {QT_TRANSLATE_NOOP("CoreMessages", "Cannot load picture \"%1\": %2."), {2}},
    {QT_TRANSLATE_NOOP("CoreMessages", "Cannot save picture \"%1\": %2."), {2}},
    // Phrases that stand inside the messages above; tried last, so that they never shadow a whole message.
    {QT_TRANSLATE_NOOP("CoreMessages", "A hidden message starting at the top is plain to see")},
    {QT_TRANSLATE_NOOP("CoreMessages", "A detector would suspect a hidden message (about %1 % of the samples by "
                                       "weighted stego, %2 % by sample pairs)")},
    {QT_TRANSLATE_NOOP("CoreMessages", "Looks like an untouched picture")},
    {QT_TRANSLATE_NOOP("CoreMessages", "Cannot judge this picture: %1"), {1}},
    {QT_TRANSLATE_NOOP("CoreMessages", "too small")},
    {QT_TRANSLATE_NOOP("CoreMessages", "too few grey levels, as in a palette or 1-bit picture")},
    {QT_TRANSLATE_NOOP("CoreMessages", "no structure for the predictor")},
    {QT_TRANSLATE_NOOP("CoreMessages", "A trained detector would be right about %1 % of the time")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file is empty")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file does not exist")},
    {QT_TRANSLATE_NOOP("CoreMessages", "it is a folder")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file cannot be opened (%1)")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the name has no extension and the content is not a known picture format")},
    {QT_TRANSLATE_NOOP("CoreMessages", "no reader for the extension \".%1\"")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the %1 reader says \"%2\"")},
    {QT_TRANSLATE_NOOP("CoreMessages", "it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may "
                                       "take")},
    {QT_TRANSLATE_NOOP("CoreMessages", "there is not enough memory for %1 x %2 pixels")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the picture could not be converted to 8-bit RGB")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file is truncated or damaged")},
    {QT_TRANSLATE_NOOP("CoreMessages", "it is not a regular file")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the file exists")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the picture is too big for a BMP file")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the PNG data could not be written")},
    {QT_TRANSLATE_NOOP("CoreMessages", "there is not enough memory")},
    {QT_TRANSLATE_NOOP("CoreMessages", "No space left on device")},
    {QT_TRANSLATE_NOOP("CoreMessages", "there is no picture to save")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the %1 writer has no open device to write to")},
    {QT_TRANSLATE_NOOP("CoreMessages", "writing %1 failed (%2)"), {2}},
    {QT_TRANSLATE_NOOP("CoreMessages", "the folder \"%1\" does not exist")},
    {QT_TRANSLATE_NOOP("CoreMessages", "the name has no extension to choose a writer by")},
    {QT_TRANSLATE_NOOP("CoreMessages", "no writer for the extension \".%1\"")},
};

const QRegularExpression kPlaceholder(QStringLiteral("%([1-9])"));

struct Compiled
{
    QRegularExpression pattern;
    QList<int> order; // the placeholder number of each capture
};

Compiled Compile(const QString& english)
{
    Compiled compiled;
    QString pattern = QStringLiteral("\\A");
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = kPlaceholder.globalMatch(english); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(english.mid(from, match.capturedStart() - from));
        pattern += QStringLiteral("(.*?)");
        compiled.order << match.captured(1).toInt();
        from = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(english.mid(from)) + QStringLiteral("\\z");
    compiled.pattern = QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
    return compiled;
}

const std::vector<Compiled>& CompiledTemplates()
{
    static const std::vector<Compiled> compiled = [] {
        std::vector<Compiled> all;
        for (const CoreMessageTemplate& entry : kTemplates)
            all.push_back(Compile(QString::fromUtf8(entry.english)));
        return all;
    }();
    return compiled;
}

// One pass over the text, so that an argument holding "%2" stays as it is.
QString Fill(const QString& text, const QStringList& arguments)
{
    QString filled;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = kPlaceholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const int number = match.captured(1).toInt();
        filled += text.mid(from, match.capturedStart() - from);
        filled += number <= arguments.size() ? arguments.at(number - 1) : match.captured();
        from = match.capturedEnd();
    }
    return filled + text.mid(from);
}

} // namespace

const std::vector<CoreMessageTemplate>& CoreMessageTemplates()
{
    return kTemplates;
}

QString TranslateCoreMessage(const QString& english)
{
    const std::vector<Compiled>& compiled = CompiledTemplates();
    for (std::size_t i = 0; i < kTemplates.size(); ++i) {
        const QRegularExpressionMatch match = compiled[i].pattern.match(english);
        if (!match.hasMatch())
            continue;
        const CoreMessageTemplate& entry = kTemplates[i];
        const QString translated = QCoreApplication::translate(kCoreMessageContext, entry.english);
        if (translated == QString::fromUtf8(entry.english))
            return english;
        QStringList arguments;
        for (int number = 1; number <= compiled[i].order.size(); ++number) {
            QString argument = match.captured(static_cast<int>(compiled[i].order.indexOf(number)) + 1);
            if (number == entry.listArgument) {
                QStringList items = argument.split(QStringLiteral("; "));
                for (QString& item : items)
                    item = TranslateCoreMessage(item);
                argument = items.join(QStringLiteral("; "));
            } else if (std::find(entry.phraseArguments.begin(), entry.phraseArguments.end(), number) !=
                       entry.phraseArguments.end()) {
                argument = TranslateCoreMessage(argument);
            }
            arguments << argument;
        }
        return Fill(translated, arguments);
    }
    return english;
}

QString TranslateCoreLines(const QString& english)
{
    QStringList lines = english.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = TranslateCoreMessage(line);
    return lines.join(QLatin1Char('\n'));
}

QString TranslateCoreMessage(const std::string& english)
{
    return TranslateCoreMessage(QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size())));
}
