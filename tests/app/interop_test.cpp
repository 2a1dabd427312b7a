// The window and velbrant-cli under one diary state: the same password, cipher text and hidden bits in both.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "cli/command.h"
#include "imageio/imageio.h"
#include "password/localeseparators.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sstream>

namespace {

struct CliRun
{
    int rc;
    std::string out;
    std::string err;
};

CliRun Cli(const QStringList& args, const std::string& input = {})
{
    std::vector<std::string> argv;
    for (const QString& arg : args)
        argv.push_back(QFile::encodeName(arg).toStdString());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliIO io{in, out, err};
    const int rc = RunCli(argv, io);
    return {rc, out.str(), err.str()};
}

// The memo's text with nothing folded: no-break spaces and line separators stay what they are.
QString MemoText(const QPlainTextEdit* memo)
{
    return memo->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

const QString kText = QStringLiteral("Under the old oak,\nsecond root\u00A0from the left \u2014 gr\u00FC\u00DFe.");

// A window that has loaded the state file through Load state, with "Use password" as asked.
struct Window
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};
    QPlainTextEdit* openText = Child<QPlainTextEdit>(&window, "OpenText");
    QPlainTextEdit* encryptedText = Child<QPlainTextEdit>(&window, "EncryptedText");

    Window(const QString& state, bool usePassword)
    {
        dialogs.nextFileName = state;
        click("LoadStateButton");
        if (usePassword)
            click("UsePasswordCheckBox");
    }
    void click(const char* name) { Child<QAbstractButton>(&window, name)->click(); }
    void choose(const QString& cipher)
    {
        click(cipher == QLatin1String("twofish")   ? "ChooseTwoFish"
              : cipher == QLatin1String("serpent") ? "ChooseSerpent"
                                                   : "ChooseRijndael");
    }
    void load(const QString& picture)
    {
        dialogs.nextFileName = picture;
        click("OpenFileNameBrowse");
    }
    QString page() { return Child<QTabWidget>(&window, "MainNotebook")->currentWidget()->objectName(); }
};

} // namespace

class InteropTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_handWritten;
    QString m_savedByWindow;
    QString m_carrier;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString outputFor(const char* what) const
    {
        return path(QString::fromLatin1(what) + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') +
                    QStringLiteral(".png"));
    }
    QStringList keyOptions(bool withState) const
    {
        return withState ? QStringList{QStringLiteral("--state"), m_handWritten} : QStringList{"--no-password"};
    }

    void cipherRows()
    {
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        for (const char* cipher : {"rijndael", "twofish", "serpent"}) {
            QTest::addRow("%s, hand-written state", cipher) << cipher << m_handWritten << kText;
            QTest::addRow("%s, state saved by the window", cipher) << cipher << m_savedByWindow << kText;
        }
        QTest::newRow("one whole block") << "twofish" << m_handWritten << QStringLiteral("sixteen bytes!!!");
        QTest::newRow("one byte") << "serpent" << m_savedByWindow << QStringLiteral("x");
    }

    void pictureRows()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withState");
        QTest::addColumn<bool>("encrypted");
        for (const char* method : {"naive", "randomx"}) {
            for (const bool withState : {true, false}) {
                for (const bool encrypted : {false, true})
                    QTest::addRow("%s, %s, %s", method, withState ? "state" : "no password",
                                  encrypted ? "encrypted" : "plain")
                        << method << withState << encrypted;
            }
        }
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
        QVERIFY(m_dir.isValid());

        // Something on every page, a day with its time of day, the other scale, a code of its own and a phrase
        // beyond ASCII.
        m_handWritten = path(QStringLiteral("hand-written.txt"));
        const QStringList lines{"[PasswordState]",
                                "_FeelFine=1",
                                "_Rain=1",
                                "_Fahrenheit=1",
                                "_Temperature=41",
                                "_Fox=1",
                                "_UseCalendar=1",
                                "_Birthday=1",
                                QStringLiteral("Calendar=45000") + QLatin1Char(LocaleDecimalSeparator()) + "75",
                                "_Tools=1",
                                "_Hero=1",
                                "_HowMany=12",
                                QStringLiteral("CommonPhrase=h\u00E9lt\u00E9r skelter"),
                                "[Misc]",
                                "ProgramCaption=Field notes",
                                "[PasswordCodes]",
                                "Fox=my own fox code"};
        QFile file(m_handWritten);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();

        // Today's date with the time of day, written the way the window writes it.
        m_savedByWindow = path(QStringLiteral("saved-by-window.txt"));
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        for (const char* name : {"Terrific", "Windy", "Deer", "UseCalendar", "Polytunnel", "Gossip"})
            Child<QCheckBox>(&window, name)->click();
        Child<QSpinBox>(&window, "Temperature")->setValue(-5);
        Child<QSpinBox>(&window, "HowMany")->setValue(7);
        Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("saved by the window"));
        dialogs.nextFileName = m_savedByWindow;
        Child<QAbstractButton>(&window, "SaveStateButton")->click();
        QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join('|')));
        QVERIFY(QFile::exists(m_savedByWindow));

        m_carrier = path(QStringLiteral("carrier.png"));
        QVERIFY(SavePicture(NoisePicture(90, 70, 17), m_carrier, ImageFormat::Png).ok);
    }

    void cipherTextOfTheToolDecryptsInTheWindow_data() { cipherRows(); }
    void cipherTextOfTheToolDecryptsInTheWindow()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, state);
        QFETCH(QString, text);
        const CliRun encrypted = Cli({"encrypt", "--state", state, "--cipher", cipher}, text.toStdString());
        QCOMPARE(encrypted.rc, 0);

        Window w(state, false);
        QVERIFY2(w.dialogs.entries.isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        w.choose(cipher);
        w.encryptedText->setPlainText(QString::fromStdString(encrypted.out));
        w.click("DecryptButton");
        QCOMPARE(w.dialogs.texts(),
                 QStringList{QStringLiteral("Decrypted message contains %1 characters.").arg(text.toUtf8().size())});
        QCOMPARE(MemoText(w.openText), text);

        w.click("CopyPasswordToClipboard");
        const CliRun password = Cli({"password", "--state", state});
        QCOMPARE(password.rc, 0);
        QCOMPARE(QString::fromStdString(password.out), Child<QLineEdit>(&w.window, "PasswdEdit")->text() + '\n' +
                                                           Child<QLineEdit>(&w.window, "PasswdHexEdit")->text() + '\n');
    }

    void cipherTextOfTheWindowDecryptsWithTheTool_data() { cipherRows(); }
    void cipherTextOfTheWindowDecryptsWithTheTool()
    {
        QFETCH(QString, cipher);
        QFETCH(QString, state);
        QFETCH(QString, text);
        Window w(state, false);
        w.choose(cipher);
        w.openText->setPlainText(text);
        w.click("EncryptButton");
        QVERIFY2(w.dialogs.entries.isEmpty(), qPrintable(w.dialogs.texts().join('|')));
        const std::string printable = w.encryptedText->toPlainText().toStdString();

        const CliRun decrypted = Cli({"decrypt", "--state", state, "--cipher", cipher}, printable);
        QCOMPARE(decrypted.rc, 0);
        QCOMPARE(QByteArray::fromStdString(decrypted.out), text.toUtf8());
        // The start-up diary is another key.
        const CliRun stranger = Cli({"decrypt", "--cipher", cipher}, printable);
        QVERIFY(QByteArray::fromStdString(stranger.out) != text.toUtf8());
    }

    void pictureOfTheToolIsFoundByTheWindow_data() { pictureRows(); }
    void pictureOfTheToolIsFoundByTheWindow()
    {
        QFETCH(QString, method);
        QFETCH(bool, withState);
        QFETCH(bool, encrypted);
        std::string message = kText.toStdString();
        if (encrypted) {
            const CliRun cipherText =
                Cli({"encrypt", "--state", m_handWritten, "--cipher", "serpent"}, kText.toStdString());
            QCOMPARE(cipherText.rc, 0);
            message = cipherText.out;
        }
        const QString out = outputFor("by-tool-");
        QStringList insert{"insert"};
        insert << keyOptions(withState) << "--method" << method;
        if (encrypted)
            insert << "--encrypted";
        insert << m_carrier << out;
        const CliRun inserted = Cli(insert, message);
        QVERIFY2(inserted.rc == 0, inserted.err.c_str());
        const CliRun report = Cli(QStringList{"extract"} << keyOptions(withState) << out);
        QCOMPARE(report.rc, 0);

        Window w(m_handWritten, withState);
        w.load(out);
        QCOMPARE(w.dialogs.entries.size(), 1);
        // The tool says what the window says, each line after the picture's name.
        std::string said;
        for (const QString& line : w.dialogs.texts()[0].split(QLatin1Char('\r')))
            said += "velbrant-cli: " + QFile::encodeName(out).toStdString() + ": " + line.toStdString() + '\n';
        QCOMPARE(said, report.err);
        if (encrypted) {
            QCOMPARE(w.page(), QStringLiteral("EncryptionSheet"));
            QCOMPARE(w.encryptedText->toPlainText(), QString::fromStdString(message).trimmed());
            w.choose(QStringLiteral("serpent"));
            w.click("DecryptButton");
        }
        QCOMPARE(w.page(), QStringLiteral("OpenTextSheet"));
        QCOMPARE(MemoText(w.openText), kText);

        // Under the other key only Naive, which takes none, still finds it.
        Window other(m_handWritten, !withState);
        other.load(out);
        QCOMPARE(other.dialogs.entries.size(), method == QLatin1String("naive") ? 1 : 0);
    }

    void pictureOfTheWindowIsFoundByTheTool_data() { pictureRows(); }
    void pictureOfTheWindowIsFoundByTheTool()
    {
        QFETCH(QString, method);
        QFETCH(bool, withState);
        QFETCH(bool, encrypted);
        const bool naive = method == QLatin1String("naive");
        Window w(m_handWritten, false);
        w.load(m_carrier);
        QVERIFY(w.dialogs.entries.isEmpty());
        if (naive)
            w.click("SteganoAlgorithmNaive");
        else if (withState)
            w.click("UsePasswordCheckBox");
        w.openText->setPlainText(kText);
        if (encrypted) {
            w.choose(QStringLiteral("serpent"));
            w.click("EncryptButton");
            w.click("UseEncryptedTextCheckBox");
        }
        w.click("SteganoInsert");
        QCOMPARE(w.dialogs.entries.size(), 1);
        QVERIFY(w.dialogs.entries[0].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        const QString out = outputFor("by-window-");
        w.dialogs.nextFileName = out;
        w.click("ImageSaveAs");
        QCOMPARE(w.dialogs.entries.size(), 1);

        const CliRun found = Cli(QStringList{"extract"} << keyOptions(withState) << out);
        QVERIFY2(found.rc == 0, found.err.c_str());
        if (encrypted) {
            QCOMPARE(QString::fromStdString(found.out), w.encryptedText->toPlainText() + '\n');
            const CliRun decrypted = Cli({"decrypt", "--state", m_handWritten, "--cipher", "serpent"}, found.out);
            QCOMPARE(QByteArray::fromStdString(decrypted.out), kText.toUtf8());
        } else {
            QCOMPARE(QByteArray::fromStdString(found.out), kText.toUtf8());
        }
        // Naive takes no key, so its picture answers to either.
        const CliRun other = Cli(QStringList{"extract"} << keyOptions(!withState) << out);
        QCOMPARE(other.rc, naive ? 0 : 1);
    }
};

QTEST_MAIN(InteropTest)
#include "interop_test.moc"
