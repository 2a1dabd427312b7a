// Opening a picture by its name typed into the file-name field, and what the window shows while a found message is
// reported.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "crypto/VCsha512.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"

#include <QLineEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Puts a main form, the recorder of its dialogs and its name field together, and offers two routes
// to the same load: browse() answers the file dialog with a path, while type() sends key events to
// the field. Tests run both routes and compare what the windows show.
struct Window
{
    // Must stay the first member: the recorder and the field lookup below are initialised from it,
    // and members are built in order of declaration.
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};
    QLineEdit* name = Child<QLineEdit>(&window, "OpenFileNameEdit");

    void browse(const QString& path)
    {
        dialogs.nextFileName = path;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
    }
    void type(const QString& path)
    {
        name->setFocus();
        // With the old name selected, the first typed character replaces it; otherwise the new
        // path would be mixed into the old one.
        name->selectAll();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    }
    QString status() { return Child<QStatusBar>(&window, "StatusBar")->currentMessage(); }
};

} // namespace

class OpenPictureTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_first;  // what each window shows before
    QString m_plain;  // no message
    QString m_hidden; // a Naive message

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Gives the three pictures different sizes, 30 x 30, 40 x 30 and 50 x 20, so a width or a
    // status text shows which one is loaded.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
        m_first = path(QStringLiteral("first.png"));
        QVERIFY(SavePicture(NoisePicture(30, 30, 4), m_first, ImageFormat::Png).ok);
        m_plain = path(QStringLiteral("plain.png"));
        QVERIFY(SavePicture(NoisePicture(40, 30, 1), m_plain, ImageFormat::Png).ok);
        // The text is 8 bytes long, the count the status bar is later expected to name.
        const InsertOutcome inserted =
            InsertCommand(NoisePicture(50, 20, 2), "found me", 0, SteganoMethod::Naive, CalculateDigest("meadows"));
        QVERIFY(inserted.ok);
        m_hidden = path(QStringLiteral("hidden.png"));
        QVERIFY(SavePicture(inserted.picture, m_hidden, ImageFormat::Png).ok);
        // Opening for writing creates the file, and the temporary QFile closes it at the end of
        // the statement, so a file of zero bytes remains.
        QVERIFY(QFile(path(QStringLiteral("broken.png"))).open(QIODevice::WriteOnly));
    }

    // Return in the field does what choosing the name in the dialog does, boxes and status alike.
    void returnInTheNameFieldLoadsAsTheDialogDoes_data()
    {
        // The rows can use the member paths because Qt Test runs initTestCase() before any data
        // function.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture without a message") << m_plain << true;
        QTest::newRow("picture with a message") << m_hidden << true;
        QTest::newRow("missing file") << path(QStringLiteral("missing.png")) << false;
        QTest::newRow("empty file") << path(QStringLiteral("broken.png")) << false;
    }
    void returnInTheNameFieldLoadsAsTheDialogDoes()
    {
        QFETCH(QString, name);
        QFETCH(bool, loads);
        // This window is the reference. Both windows open the first picture beforehand, so a
        // failed load has a picture and a name to fall back to.
        Window byDialog;
        byDialog.browse(m_first);
        byDialog.dialogs.entries.clear();
        byDialog.browse(name);

        Window byName;
        byName.browse(m_first);
        const Picture before = byName.window.OpenImagePicture();
        byName.dialogs.entries.clear();
        // The first browse() went through the dialog; with its requests cleared, an empty list
        // after type() proves that Return asked for no file.
        byName.dialogs.requests.clear();
        byName.type(name);

        QVERIFY(byName.dialogs.requests.isEmpty());
        QCOMPARE(byName.dialogs.texts(), byDialog.dialogs.texts());
        QCOMPARE(byName.status(), byDialog.status());
        QCOMPARE(byName.window.OpenImagePicture(), byDialog.window.OpenImagePicture());
        QCOMPARE(byName.window.windowTitle(), byDialog.window.windowTitle());
        // Two windows could agree and both be wrong, so the outcome is also checked by itself: a
        // new picture, or one critical message with the old picture and name kept.
        if (loads) {
            QVERIFY(byName.window.OpenImagePicture() != before);
            QCOMPARE(byName.name->text(), name);
        } else {
            QCOMPARE(byName.dialogs.entries.size(), 1);
            QCOMPARE(byName.dialogs.entries[0].kind, MessageKind::Critical);
            QCOMPARE(byName.window.OpenImagePicture(), before);
            QCOMPARE(byName.name->text(), m_first);
        }
    }

    void returnInAnEmptyFieldDoesNothing()
    {
        Window w;
        w.browse(m_plain);
        const QString status = w.status();
        w.dialogs.entries.clear();
        w.name->clear();
        QTest::keyClick(w.name, Qt::Key_Return);
        QVERIFY(w.dialogs.entries.isEmpty());
        QCOMPARE(w.status(), status);
        // 40 is the width of the picture loaded before the field was cleared.
        QCOMPARE(w.window.OpenImagePicture().Width(), 40);
    }

    // While the found-message box is up, the field, the title and the status bar already name the new picture.
    void theFoundMessageBoxComesAfterThePictureIsShown()
    {
        Window w;
        w.browse(m_plain);
        QString fieldAtBox, titleAtBox, statusAtBox;
        // Copies the texts at the moment the box is reported. Reading them after browse() returns
        // would show only the final state, which would look right even if the box had come first.
        w.dialogs.atMessage = [&] {
            fieldAtBox = w.name->text();
            titleAtBox = w.window.windowTitle();
            statusAtBox = w.status();
        };
        w.dialogs.entries.clear();
        w.browse(m_hidden);
        QCOMPARE(w.dialogs.entries.size(), 1);
        QVERIFY(w.dialogs.entries[0].text.startsWith(QLatin1String("Secret message has been found.")));
        QCOMPARE(fieldAtBox, m_hidden);
        QVERIFY2(titleAtBox.startsWith(QLatin1String("hidden.png")), qPrintable(titleAtBox));
        QVERIFY2(statusAtBox.startsWith(QLatin1String("Loaded hidden.png: 50 x 20 pixels")), qPrintable(statusAtBox));
        QVERIFY2(statusAtBox.contains(QLatin1String("found a Naive message of 8 bytes")), qPrintable(statusAtBox));
    }
};

QTEST_MAIN(OpenPictureTest)
#include "openpicture_test.moc"
