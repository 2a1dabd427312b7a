// The Encryption page: Encrypt and Decrypt through the real window, checked against a cipher of our own.
#include "windowtest.h"

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/base64.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "password/diary.h"
#include "password/localeseparators.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include <memory>

namespace {

// These strings serve twice: as object names of the radio buttons that choose() clicks, and as
// keys that CipherFor turns into the matching cipher class.
const QString kRijndael = QStringLiteral("ChooseRijndael");
const QString kTwoFish = QStringLiteral("ChooseTwoFish");
const QString kSerpent = QStringLiteral("ChooseSerpent");

// A name that is neither of the first two falls through to Serpent, so a mistyped one gives a
// wrong cipher rather than an error.
std::unique_ptr<TVC_blockcipher128> CipherFor(const QString& radio)
{
    if (radio == kRijndael)
        return std::make_unique<TVC_rijndael>();
    if (radio == kTwoFish)
        return std::make_unique<TVC_twofish>();
    return std::make_unique<TVC_serpent>();
}

// Deciphers the printable text block by block under the first 8 digest bytes of the diary's password.
std::string DecipherBlocks(const QString& radio, const Digest& digest, const QString& printable)
{
    // The text still carries the memo's line breaks, so this relies on the lenient decoder passing
    // over them.
    const std::string bytes = Base64DecodeLenient(printable.toStdString());
    auto cipher = CipherFor(radio);
    // The length is in bits: 64 bits are the 8 digest bytes.
    cipher->SetupKey(digest.data(), 64);
    std::string plain(bytes.size(), '\0');
    // Blocks are deciphered independently, with no chaining from one to the next. A tail shorter
    // than 16 bytes is not deciphered and stays as the zeros that plain was filled with.
    for (std::size_t at = 0; at + 16 <= bytes.size(); at += 16)
        cipher->DecryptBlock(bytes.data() + at, plain.data() + at);
    return plain;
}

// Works out the digest from a fresh model instead of asking the window, so a test notices when the
// page uses another password. The names in ticked must match the boxes the test has clicked; an
// empty list stands for an untouched window.
Digest ModelDigest(const QStringList& ticked)
{
    DiaryModel model;
    model.startUp(CurrentDayNumber());
    for (const QString& name : ticked)
        model.setChecked(FindPasswordItem(name.toStdString()), true);
    return model.password(LocaleDateSeparator()).digest;
}

// One window per test, opened on the Encryption page so that a later page() shows whether a
// command moved away from it. Members are initialised in the order declared, and the ones below
// window use it, so window has to stay first.
struct EncryptionPage
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};
    QPlainTextEdit* openText = Child<QPlainTextEdit>(&window, "OpenText");
    QPlainTextEdit* encryptedText = Child<QPlainTextEdit>(&window, "EncryptedText");
    QTabWidget* main = Child<QTabWidget>(&window, "MainNotebook");

    EncryptionPage() { main->setCurrentWidget(Child<QWidget>(&window, "EncryptionSheet")); }
    void choose(const QString& radio) { Child<QRadioButton>(&window, radio.toLatin1().constData())->click(); }
    void encrypt() { Child<QPushButton>(&window, "EncryptButton")->click(); }
    void decrypt() { Child<QPushButton>(&window, "DecryptButton")->click(); }
    QString page() const { return main->currentWidget()->objectName(); }
};

} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of its _data partner.
// Every test builds its own EncryptionPage, so texts, ticks and the chosen cipher don't carry
// over; the general random source does, as it belongs to the process.
class EncryptionPageTest : public QObject
{
    Q_OBJECT

private slots:
    void encryptThenDecryptWithEachCipher_data()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("text");
        const QString lines = QStringLiteral("first line\nsecond line\n\tindented third");
        QString thousand;
        // The letters repeat after z: i = 25 gives z and i = 26 gives a again.
        for (int i = 0; i < 1000; ++i)
            thousand += QChar(u'a' + i % 26);
        for (const QString& cipher : {kRijndael, kTwoFish, kSerpent}) {
            const QByteArray tag = cipher.toLatin1();
            QTest::addRow("%s short", tag.constData()) << cipher << QStringLiteral("Hello, world");
            // Exactly 16 bytes, the case where the text fills its block and leaves no room for a
            // terminator or padding.
            QTest::addRow("%s one block", tag.constData()) << cipher << QStringLiteral("sixteen bytes!!!");
            QTest::addRow("%s lines", tag.constData()) << cipher << lines;
            QTest::addRow("%s 1000", tag.constData()) << cipher << thousand;
        }
    }
    void encryptThenDecryptWithEachCipher()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, text);
        EncryptionPage p;
        // Moves the password away from its untouched state; the ModelDigest({"Rainbow"}) calls
        // below depend on this click.
        Child<QCheckBox>(&p.window, "Rainbow")->click();
        p.choose(cipher);
        p.openText->setPlainText(text);
        p.encrypt();
        QVERIFY2(p.dialogs.entries.isEmpty(), qPrintable(p.dialogs.texts().join('|')));
        QCOMPARE(p.page(), QStringLiteral("EncryptionSheet"));
        QCOMPARE(p.openText->toPlainText(), text);

        // Lines of 80 characters, the last one shorter, as the memo shows them.
        const QStringList shown = p.encryptedText->toPlainText().split(QLatin1Char('\n'));
        const QByteArray bytes = text.toUtf8();
        // Rounds up to whole blocks, then to whole base64 groups of 4 characters per 3 bytes. For
        // the 1000 letters: 63 blocks, 1008 bytes, 1344 characters, hence 17 lines, the last of
        // 64. For 16 bytes it stays at one block, so no extra block is expected.
        const int blocks = (static_cast<int>(bytes.size()) + 15) / 16;
        const int base64 = 4 * ((16 * blocks + 2) / 3);
        QCOMPARE(shown.size(), (base64 + 79) / 80);
        for (int k = 0; k + 1 < shown.size(); ++k)
            QCOMPARE(shown[k].size(), 80);

        // Deciphering here, apart from the window's own Decrypt, catches a mistake that Encrypt
        // and Decrypt might share and so hide in a round trip.
        const std::string plain = DecipherBlocks(cipher, ModelDigest({"Rainbow"}), p.encryptedText->toPlainText());
        QCOMPARE(QByteArray::fromStdString(plain.substr(0, static_cast<std::size_t>(bytes.size()))), bytes);
        // A text that ends inside a block is followed by a zero byte: "Hello, world" has it at
        // index 12. The bytes after it are padding and are not compared. A text of whole blocks
        // has no such byte to look at.
        if (bytes.size() % 16 != 0)
            QCOMPARE(plain[static_cast<std::size_t>(bytes.size())], '\0');
        // The other two ciphers must give something else, which shows that the radio button really
        // decides the cipher.
        for (const QString& other : {kRijndael, kTwoFish, kSerpent}) {
            if (other != cipher)
                QVERIFY(DecipherBlocks(other, ModelDigest({"Rainbow"}), p.encryptedText->toPlainText()) != plain);
        }

        const QString cipherText = p.encryptedText->toPlainText();
        // Overwritten first, so that the text found after Decrypt can't be left over from before.
        p.openText->setPlainText(QStringLiteral("to be replaced"));
        p.decrypt();
        // The number in the message counts UTF-8 bytes, not the characters on screen.
        QCOMPARE(p.dialogs.texts(),
                 QStringList{QStringLiteral("Decrypted message contains %1 characters.").arg(bytes.size())});
        // The box is shown before the page changes.
        QCOMPARE(p.dialogs.entries[0].pageAtMessage, QStringLiteral("EncryptionSheet"));
        QCOMPARE(p.page(), QStringLiteral("OpenTextSheet"));
        QCOMPARE(p.openText->toPlainText(), text);
        QCOMPARE(p.encryptedText->toPlainText(), cipherText);
    }

    // Encrypt draws its pad bytes from the process's one general source, from where it stands, and moves it on.
    void padBytesComeFromTheGeneralSource()
    {
        EncryptionPage p;
        // 19 bytes take two blocks, 32 bytes, which leaves 13 to fill after the text, so padding
        // does get drawn.
        const std::string text = "nineteen bytes long";
        p.openText->setPlainText(QString::fromStdString(text));
        // Moves the source off its present position; an Encrypt that seeded a generator afresh
        // would then give other bytes than the replay.
        GeneralRandomSource().discard(7);
        // This is a copy of the engine's state and has to be taken before encrypt() draws from the
        // original.
        std::mt19937 replay = GeneralRandomSource();
        p.encrypt();
        QVERIFY2(p.dialogs.entries.isEmpty(), qPrintable(p.dialogs.texts().join('|')));
        // No radio button is clicked in this test, so it also relies on Rijndael being the
        // window's initial choice.
        TVC_rijndael cipher;
        const std::string expected = EncryptMessage(cipher, ModelDigest({}), text, replay).printable;
        // The printable form may hold carriage returns where the memo's plain text has line feeds,
        // so they are brought to one form before comparing.
        QCOMPARE(p.encryptedText->toPlainText(), QString::fromStdString(expected).replace(QLatin1Char('\r'), '\n'));
        // Equal states mean that the page drew exactly as many numbers as the replay, not merely
        // that the visible bytes agree.
        QVERIFY(GeneralRandomSource() == replay);
    }

    void failuresShowTheirMessageAndChangeNothing_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("cipherText"); // "@" + plain: the cipher text of plain, made first
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing to encrypt") << ""
                                            << "kept"
                                            << "encrypt"
                                            << "Input plaintext is empty.";
        QTest::newRow("nothing to decrypt") << "kept"
                                            << ""
                                            << "decrypt"
                                            << "encrypted message is empty.";
        QTest::newRow("spaces and breaks") << "kept"
                                           << "  \n\t \r\n "
                                           << "decrypt"
                                           << "encrypted message is empty.";
        // The leading = makes the whole input count as empty, whatever follows. By length alone
        // the rest would be 16 bytes, a whole block, so it would not be turned away for its size.
        QTest::newRow("begins with =") << "kept"
                                       << "=QUJDREVGR0hJSktMTU5PUA=="
                                       << "decrypt"
                                       << "encrypted message is empty.";
        // One group of 4 characters is 3 bytes, not a multiple of 16.
        QTest::newRow("not whole blocks") << "kept"
                                          << "QUJD"
                                          << "decrypt"
                                          << "Wrong size of encrypted message.";
        // 20 bytes of text become 32 bytes, or 44 characters. Without the first 4 characters 29
        // bytes remain, which is no whole number of blocks.
        QTest::newRow("one group removed") << "kept"
                                           << "@twenty bytes of text"
                                           << "decrypt"
                                           << "Wrong size of encrypted message.";
        // Encrypt accepts the control character without a message; Decrypt is the side that
        // refuses it. Tabs and line feeds do pass, as the "lines" rows of the first test show.
        QTest::newRow("form feed") << "kept"
                                   << "@page\fbreak"
                                   << "decrypt"
                                   << "Decrypted message does not seem to be valid.";
        QTest::newRow("escape") << "kept"
                                << "@\x1b[1mbold"
                                << "decrypt"
                                << "Decrypted message does not seem to be valid.";
    }
    void failuresShowTheirMessageAndChangeNothing()
    {
        QFETCH(QString, plain);
        QFETCH(QString, cipherText);
        QFETCH(QString, command);
        QFETCH(QString, message);
        EncryptionPage p;
        if (cipherText.startsWith(QLatin1Char('@'))) {
            p.openText->setPlainText(cipherText.mid(1));
            p.encrypt();
            // The preparation must be silent, because the check below expects the command's
            // message to be the sole entry.
            QVERIFY(p.dialogs.entries.isEmpty());
            cipherText = p.encryptedText->toPlainText();
            if (QByteArray(QTest::currentDataTag()) == "one group removed")
                cipherText.remove(0, 4);
        }
        p.openText->setPlainText(plain);
        p.encryptedText->setPlainText(cipherText);
        // Read back from the memo rather than taken from the row, since the widget turns CR LF
        // into a single line feed and the raw string would not compare equal.
        const QString shownCipherText = p.encryptedText->toPlainText();

        command == QLatin1String("encrypt") ? p.encrypt() : p.decrypt();
        QCOMPARE(p.dialogs.texts(), QStringList{message});
        QCOMPARE(p.dialogs.entries[0].kind, MessageKind::Information);
        QCOMPARE(p.openText->toPlainText(), plain);
        QCOMPARE(p.encryptedText->toPlainText(), shownCipherText);
        QCOMPARE(p.page(), QStringLiteral("EncryptionSheet"));
    }

    void textComesBackByteForByte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // Seven characters but 11 bytes: ü and ß take 2 each, the euro sign 3, and the other four
        // 1 each.
        QTest::newRow("umlauts and euro") << QStringLiteral("gr\u00FC\u00DFe \u20AC") << 11;
        // A memo's plain text would give these back as a space and a line feed.
        QTest::newRow("no-break space") << QStringLiteral("10\u00A0km") << 6;
        QTest::newRow("line separator") << QStringLiteral("one\u2028two") << 9;
        QTest::newRow("lines") << QStringLiteral("first\nsecond\n") << 13;
    }
    void textComesBackByteForByte()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        EncryptionPage p;
        p.openText->setPlainText(text);
        p.encrypt();
        // Checks that the enciphered bytes themselves are UTF-8; a round trip alone would also
        // succeed with another encoding used both ways.
        const std::string plain = DecipherBlocks(kRijndael, ModelDigest({}), p.encryptedText->toPlainText());
        QCOMPARE(QByteArray::fromStdString(plain.substr(0, static_cast<std::size_t>(bytes))), text.toUtf8());
        p.openText->clear();
        p.decrypt();
        QCOMPARE(p.dialogs.texts(),
                 QStringList{QStringLiteral("Decrypted message contains %1 characters.").arg(bytes)});
        // toRawText keeps no-break spaces and line separators, which toPlainText would replace. It
        // gives paragraph ends as U+2029, so those are turned back into line feeds.
        QCOMPARE(p.openText->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), text);
    }

    void cipherTextSurvivesReflowing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("joined") << "\n"
                                << "";
        QTest::newRow("CR LF") << "\n"
                               << "\r\n";
        QTest::newRow("spaced") << "\n"
                                << "  \n  ";
    }
    void cipherTextSurvivesReflowing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        EncryptionPage p;
        QString text;
        // 300 letters make 19 blocks, 304 bytes and 408 characters, shown as 6 lines, so there are
        // 5 breaks to change.
        for (int i = 0; i < 300; ++i)
            text += QChar(u'A' + i % 26);
        p.openText->setPlainText(text);
        p.encrypt();
        QString reflowed = p.encryptedText->toPlainText();
        // With no break in the text the replacement would do nothing and the test would pass
        // without testing anything.
        QVERIFY(reflowed.contains(from));
        reflowed.replace(from, to);
        p.encryptedText->setPlainText(reflowed);
        p.openText->clear();
        p.decrypt();
        QCOMPARE(p.openText->toPlainText(), text);
    }

    void undoBringsTheFormerTextBack()
    {
        EncryptionPage p;
        // The keys typed below are sent to a widget in this window, so it is shown and activated
        // first.
        ShowAndActivate(&p.window);
        p.openText->setPlainText(QStringLiteral("secret words"));
        p.encrypt();
        p.main->setCurrentWidget(Child<QWidget>(&p.window, "OpenTextSheet"));
        // With everything selected, the first typed letter replaces the old text instead of adding
        // to it.
        p.openText->selectAll();
        QTest::keyClicks(p.openText, QStringLiteral("a draft"));
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("a draft"));

        p.main->setCurrentWidget(Child<QWidget>(&p.window, "EncryptionSheet"));
        p.decrypt();
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("secret words"));
        // One Ctrl+Z must be enough, so Decrypt has to put its text in as a single undoable edit.
        // QPlainTextEdit's setPlainText would clear the undo history and lose the draft.
        QTest::keyClick(p.openText, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("a draft"));
    }

    void wrongKeyNeverTouchesTheCipherText_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("other cipher") << "Serpent";
        QTest::newRow("box ticked") << "Gym";
        QTest::newRow("other phrase") << "phrase";
    }
    void wrongKeyNeverTouchesTheCipherText()
    {
        QFETCH(QString, change);
        EncryptionPage p;
        const QString secret = QStringLiteral("The meeting is at the old mill, on Thursday at nine.");
        p.openText->setPlainText(secret);
        p.encrypt();
        const QString cipherText = p.encryptedText->toPlainText();
        // The first two rows name a kind of change and are handled here; a remaining value such as
        // Gym is itself the object name of the check box to click.
        if (change == QLatin1String("Serpent"))
            p.choose(kSerpent);
        else if (change == QLatin1String("phrase"))
            Child<QLineEdit>(&p.window, "CommonPhrase")->setText(QStringLiteral("velbrand"));
        else
            Child<QCheckBox>(&p.window, change.toLatin1().constData())->click();
        // A marker that tells the two outcomes below apart: it must survive a refused decryption.
        p.openText->setPlainText(QStringLiteral("draft"));

        p.decrypt();
        QCOMPARE(p.encryptedText->toPlainText(), cipherText);
        // Either outcome shows exactly one box, and entries[0] below depends on that.
        QCOMPARE(p.dialogs.entries.size(), 1);
        QVERIFY(p.openText->toPlainText() != secret);
        // Without an integrity check a wrong key may still pass for text; then it says so like any other.
        if (p.dialogs.entries[0].text == QLatin1String("Decrypted message does not seem to be valid."))
            QCOMPARE(p.openText->toPlainText(), QStringLiteral("draft"));
        else
            QVERIFY(p.dialogs.entries[0].text.startsWith(QLatin1String("Decrypted message contains ")));
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(EncryptionPageTest)
#include "encryption_test.moc"
