// What the window tells its user before and after the work on a picture: messages in the way, text that is no
// cipher text, what fits, what was loaded and saved, unsaved work.
#include "testpictures.h"
#include "windowtest.h"

#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "password/localeseparators.h"
#include "stegano/commands.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

KeyMaterial NoPasswordKey()
{
    return CalculateDigest("meadows");
}

struct Window
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};
    QPlainTextEdit* openText = Child<QPlainTextEdit>(&window, "OpenText");
    QPlainTextEdit* encryptedText = Child<QPlainTextEdit>(&window, "EncryptedText");
    QTabWidget* main = Child<QTabWidget>(&window, "MainNotebook");

    void load(const QString& path)
    {
        dialogs.nextFileName = path;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
    }
    void click(const char* button) { Child<QAbstractButton>(&window, button)->click(); }
    void choose(SteganoMethod method)
    {
        click(method == SteganoMethod::Naive ? "SteganoAlgorithmNaive" : "SteganoAlgorithmRandomX");
    }
};

} // namespace

class GuidanceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString hiddenFile(const QString& name, const std::string& text, SteganoMethod method)
    {
        const InsertOutcome inserted =
            InsertCommand(Noise(100, 100, 5), text, 0, method, NoPasswordKey(), LocaleDecimalSeparator());
        const QString file = path(name);
        return inserted.ok && SavePicture(inserted.picture, file, ImageFormat::Png).ok ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
    }

    void aMessageInTheWayIsReplacedOnlyWhenTheUserSaysYes_data()
    {
        QTest::addColumn<int>("oldMethod");
        QTest::addColumn<int>("newMethod");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        const QString naiveOld = QStringLiteral("This picture already holds a hidden message (Naive, 17 bytes). Replace it?");
        const QString randomOld =
            QStringLiteral("This picture already holds a hidden message (Random X, 17 bytes). Replace it?");
        for (bool yes : {true, false}) {
            const char* answer = yes ? "yes" : "no";
            QTest::addRow("Naive under Random X, %s", answer)
                << int(SteganoMethod::Naive) << int(SteganoMethod::RandomX) << yes << naiveOld;
            QTest::addRow("Random X under Naive, %s", answer)
                << int(SteganoMethod::RandomX) << int(SteganoMethod::Naive) << yes << randomOld;
            QTest::addRow("Naive under a shorter Naive, %s", answer)
                << int(SteganoMethod::Naive) << int(SteganoMethod::Naive) << yes << naiveOld;
            QTest::addRow("Random X under a shorter Random X, %s", answer)
                << int(SteganoMethod::RandomX) << int(SteganoMethod::RandomX) << yes << randomOld;
        }
    }
    void aMessageInTheWayIsReplacedOnlyWhenTheUserSaysYes()
    {
        QFETCH(int, oldMethod);
        QFETCH(int, newMethod);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        const QString file =
            hiddenFile(QStringLiteral("old%1.png").arg(oldMethod), "the old message!!", SteganoMethod(oldMethod));
        QVERIFY(!file.isEmpty());
        Window w;
        w.load(file);
        const Picture loaded = w.window.OpenImagePicture();
        w.choose(SteganoMethod(newMethod));
        w.openText->setPlainText(QStringLiteral("new one"));
        w.dialogs.entries.clear();
        w.dialogs.questionAnswer = yes;
        w.click("SteganoInsert");

        QVERIFY(!w.dialogs.entries.isEmpty());
        QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Question);
        QCOMPARE(w.dialogs.entries[0].text, question);
        if (!yes) {
            QCOMPARE(w.dialogs.entries.size(), 1);
            QCOMPARE(w.window.OpenImagePicture(), loaded);
            return;
        }
        QCOMPARE(w.dialogs.entries.size(), 2);
        QVERIFY(w.dialogs.entries[1].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        // What the next load finds is the new message alone.
        const ExtractOutcome found = RunExtract(w.window.OpenImagePicture(), NoPasswordKey(), true, '.');
        QVERIFY(found.found);
        QCOMPARE(QString::fromStdString(found.text), QStringLiteral("new one"));
        for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX})
            QVERIFY(ExtractWithMethod(w.window.OpenImagePicture(), method, NoPasswordKey(), '.').text !=
                    "the old message!!");
    }

    void aLongerMessageOfTheSameMethodNeedsNoQuestion_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("Naive") << int(SteganoMethod::Naive);
        QTest::newRow("Random X") << int(SteganoMethod::RandomX);
    }
    void aLongerMessageOfTheSameMethodNeedsNoQuestion()
    {
        QFETCH(int, method);
        const QString file = hiddenFile(QStringLiteral("short%1.png").arg(method), "short", SteganoMethod(method));
        Window w;
        w.load(file);
        w.choose(SteganoMethod(method));
        w.openText->setPlainText(QStringLiteral("a longer message that covers the old one"));
        w.dialogs.entries.clear();
        w.click("SteganoInsert");
        QCOMPARE(w.dialogs.entries.size(), 1);
        QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Information);
        QVERIFY(w.dialogs.entries[0].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
    }

    void useEncryptedTextRefusesWhatIsNoCipherText_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain words") << "this is not cipher text at all!" << true;
        QTest::newRow("letters of no whole block") << "thisisnotciphertextatall" << true;
        QTest::newRow("cipher text") << QString::fromStdString(PrintableCipherText(std::string(32, 'c'))) << false;
    }
    void useEncryptedTextRefusesWhatIsNoCipherText()
    {
        QFETCH(QString, page);
        QFETCH(bool, refused);
        QVERIFY(SavePicture(Noise(50, 50, 3), path("plain.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("plain.png"));
        Child<QCheckBox>(&w.window, "UseEncryptedTextCheckBox")->setChecked(true);
        w.encryptedText->setPlainText(page);
        w.click("SteganoInsert");
        if (refused) {
            QCOMPARE(w.dialogs.texts(), QStringList{QString::fromLatin1(kNotCipherText)});
            QCOMPARE(w.window.OpenImagePicture(), Noise(50, 50, 3));
        } else {
            QCOMPARE(w.dialogs.texts().size(), 1);
            QVERIFY(w.dialogs.texts()[0].startsWith(QLatin1String("Message has been successfully inserted.\r")));
            const ExtractOutcome found = RunExtract(w.window.OpenImagePicture(), NoPasswordKey(), true, '.');
            QCOMPARE(found.flag, 1);
            QVERIFY(found.text == std::string(32, 'c'));
        }
    }
};

QTEST_MAIN(GuidanceTest)
#include "guidance_test.moc"
