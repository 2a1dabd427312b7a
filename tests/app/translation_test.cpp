// The window in another language: captions and messages through Qt's translators, the core's English untouched.
#include "windowtest.h"

#include "app/coremessages.h"
#include "app/diarycaptions.h"
#include "app/translations.h"
#include "crypto/VCblockciphers.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "password/items.h"
#include "password/password.h"
#include "password/statefile.h"
#include "stegano/commands.h"
#include "stegano/replace.h"
#include "stegano/wipes.h"
#include "testpictures.h"

#include <QBuffer>
#include <QCheckBox>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>

#include <random>

namespace {

const QString kOpen = QStringLiteral("\u2039");
const QString kClose = QStringLiteral("\u203A");

// Puts every core template in angle quotes, so that a test sees which parts of a message were translated.
class QuotingTranslator final : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (QByteArray(context) != kCoreMessageContext)
            return {};
        return kOpen + QString::fromUtf8(source) + kClose;
    }
    bool isEmpty() const override { return false; }
};

QStringList Numbers(const QString& text)
{
    QStringList numbers;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("\\d+")).globalMatch(text))
        numbers << match.captured();
    return numbers;
}

// The first bytes of a PNG file and nothing more.
QByteArray PngHead()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ToQImage(Noise(16, 16, 9)).save(&buffer, "PNG");
    return bytes.left(bytes.size() / 2);
}

// Messages of every family the core has, made by the core itself.
QStringList CoreMessages()
{
    QStringList messages;
    const auto add = [&messages](const std::string& text) { messages << QString::fromStdString(text); };
    TVC_rijndael cipher;
    cipher.SetCipherMode(cmCFBblock);
    const Digest key = CalculateDigest("diary");
    std::mt19937 rng(7);
    add(EncryptMessage(cipher, key, "", rng).message);
    add(DecryptMessage(cipher, key, "QUJD").message);
    const EncryptOutcome sealed = EncryptMessage(cipher, key, "Meet me at noon.", rng);
    add(DecryptMessage(cipher, key, sealed.printable).message);
    add(DecryptMessage(cipher, CalculateDigest("another diary"), sealed.printable).message);
    add(kNotCipherText);

    const Picture none;
    const Picture small = Noise(8, 8, 3);
    const Picture photo = Noise(64, 48, 5);
    const KeyMaterial steganoKey = CalculateDigest("meadows");
    add(InsertCommand(none, "text", 0, SteganoMethod::Naive, steganoKey, '.').message);
    add(InsertCommand(photo, "", 0, SteganoMethod::Naive, steganoKey, '.').message);
    add(InsertCommand(small, std::string(500, 'x'), 0, SteganoMethod::RandomX, steganoKey, '.').message);
    add(InsertCommand(small, std::string(500, 'x'), 0, SteganoMethod::Naive, steganoKey, '.').message);
    for (const int flag : {0, 1}) {
        const InsertOutcome inserted = InsertCommand(photo, "hidden", flag, SteganoMethod::RandomX, steganoKey, ',');
        add(inserted.message);
        for (const std::string& message : RunExtract(inserted.picture, steganoKey, false, ',').messages)
            add(message);
    }
    add(RunExtract(photo, steganoKey, false, '.').messages.at(0));
    add(RunExtract(none, steganoKey, false, '.').messages.at(0));
    add(ClearToZeroCommand(none).message);
    add(ReplaceQuestion({{SteganoMethod::Naive, 12, 0}, {SteganoMethod::RandomX, 30, 1}}));

    add(ParseStateText("no state here", "The clipboard text").error);
    add(ParseStateText("\xFF\xFE", "The clipboard text").error);
    add(ParseStateBytes("Cold=1", "/tmp/state 2.txt").error);
    add(ReadStateFile("/nonexistent/velbrant/state.txt").error);
    add(ReadStateFile("/tmp").error);
    add(ReadStateFile("/dev/null").error);
    for (const char* number : {"12x", ""}) {
        try {
            ParseDayNumber(number, '.');
        } catch (const std::exception& error) {
            add(error.what());
        }
    }

    messages << LoadPicture(QStringLiteral("/nonexistent/photo 1.png")).error
             << LoadPicture(QStringLiteral("/tmp")).error
             << LoadPictureFromBytes(QByteArray(), QStringLiteral("empty.png")).error
             << LoadPictureFromBytes(QByteArray("not a picture"), QStringLiteral("photo.xyz")).error
             << LoadPictureFromBytes(QByteArray("not a picture"), QStringLiteral("photo")).error
             << LoadPictureFromBytes(QByteArray("not a picture"), QStringLiteral("photo.png")).error
             << LoadPictureFromBytes(PngHead(), QStringLiteral("cut.png")).error
             << SavePicture(photo, QStringLiteral("/nonexistent/folder/out.png"), ImageFormat::Png).error
             << SavePictureByExtension(photo, QStringLiteral("/tmp/out.xyz")).error
             << SavePicture(none, QStringLiteral("/tmp/out.png"), ImageFormat::Png).error;
    return messages;
}

} // namespace

class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { UnloadTranslations(); }

    // lupdate only sees the captions listed in the window; a caption added to the diary table must be listed too.
    void everyCaptionOfTheDiaryTableIsListedForTranslation()
    {
        QSet<QString> table, pages;
        for (const PasswordItem& item : kPasswordItems) {
            if (item.kind == ItemKind::CheckBox)
                table << QString::fromUtf8(item.caption);
        }
        for (const char* caption : kDiaryPageCaptions)
            pages << QString::fromUtf8(caption);
        QSet<QString> listed, listedPages;
        for (const char* caption : TranslatableItemCaptions())
            listed << QString::fromUtf8(caption);
        for (const char* caption : TranslatablePageCaptions())
            listedPages << QString::fromUtf8(caption);
        QCOMPARE(listed, table);
        QCOMPARE(listedPages, pages);
    }

    void theCoreMessagesComeBackUnchangedWithoutATranslation()
    {
        for (const QString& message : CoreMessages())
            QCOMPARE(TranslateCoreMessage(message), message);
    }

    // A message no template matches would stay English in every language.
    void everyCoreMessageMatchesATemplateAndKeepsItsFigures()
    {
        QuotingTranslator quoting;
        QCoreApplication::installTranslator(&quoting);
        for (const QString& message : CoreMessages()) {
            const QString shown = TranslateCoreMessage(message);
            QVERIFY2(shown.startsWith(kOpen) && shown.endsWith(kClose), qPrintable(message));
            QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("%[1-9]"))), qPrintable(shown));
            for (const QString& number : Numbers(message))
                QVERIFY2(shown.contains(number), qPrintable(shown + QStringLiteral(" lost ") + number));
        }
        QCoreApplication::removeTranslator(&quoting);
    }

    void phrasesInsideAMessageAreTranslatedInTurn()
    {
        QuotingTranslator quoting;
        QCoreApplication::installTranslator(&quoting);
        const QString question =
            TranslateCoreMessage(ReplaceQuestion({{SteganoMethod::Naive, 12, 0}, {SteganoMethod::RandomX, 30, 1}}));
        QCOMPARE(question, kOpen + QStringLiteral("This picture already holds a hidden message (") + kOpen + kOpen +
                               QStringLiteral("Naive") + kClose + QStringLiteral(", 12 bytes") + kClose +
                               QStringLiteral("; ") + kOpen + kOpen + QStringLiteral("Random X") + kClose +
                               QStringLiteral(", 30 bytes") + kClose + QStringLiteral("). Replace it?") + kClose);
        // A file name that reads like a phrase stays a file name.
        const QString load = TranslateCoreMessage(LoadPicture(QStringLiteral("/nonexistent/Naive")).error);
        QVERIFY2(load.contains(QStringLiteral("\"/nonexistent/Naive\"")), qPrintable(load));
        QVERIFY2(load.contains(kOpen + QStringLiteral("the file does not exist") + kClose), qPrintable(load));
        // An argument holding a placeholder is not filled a second time.
        QCOMPARE(TranslateCoreMessage(QStringLiteral("The state file \"%2\" does not exist.")),
                 kOpen + QStringLiteral("The state file \"%2\" does not exist.") + kClose);
        QCoreApplication::removeTranslator(&quoting);
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
