// What the window tells its user before and after the work on a picture: messages in the way, text that is no
// cipher text, what fits, what was loaded and saved, unsaved work.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "app/corewords.h"

#include "app/quitonsignal.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "password/password.h"
#include "stegano/commands.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <csignal>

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
        click(method == SteganoMethod::Naive
                  ? "SteganoAlgorithmNaive"
                  : (method == SteganoMethod::Adaptive ? "SteganoAlgorithmAdaptive" : "SteganoAlgorithmRandomX"));
    }
    QString status() { return Child<QStatusBar>(&window, "StatusBar")->currentMessage(); }
    QString page() const { return main->currentWidget()->objectName(); }
    QString innerPage()
    {
        return Child<QTabWidget>(&window, "SteganographyPageControl")->currentWidget()->objectName();
    }
    void insert(const QString& text)
    {
        openText->setPlainText(text);
        click("SteganoInsert");
    }
    void saveAs(const QString& file)
    {
        dialogs.nextFileName = file;
        click("ImageSaveAs");
    }
};

const QString kOtherColours = QStringLiteral("it gives back other colours than were written, the first at pixel ");

// A decimal written with the locale's separator, as the percentages are.
QString Local(QString number)
{
    return number.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

// Puts the test's writer in place of the real one for one test.
struct WriterSwap
{
    explicit WriterSwap(std::function<SaveResult(const Picture&, const QString&, ImageFormat, const SaveCheck&)> writer)
    {
        DialogHooks::savePicture = std::move(writer);
    }
    ~WriterSwap() { DialogHooks::savePicture = nullptr; }
    WriterSwap(const WriterSwap&) = delete;
    WriterSwap& operator=(const WriterSwap&) = delete;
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
        const InsertOutcome inserted = InsertCommand(NoisePicture(100, 100, 5), text, 0, method, NoPasswordKey());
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
        const QString naiveOld =
            QStringLiteral("This picture already holds a hidden message (Naive, 17 bytes). Replace it?");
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
            QTest::addRow("Naive under Adaptive, %s", answer)
                << int(SteganoMethod::Naive) << int(SteganoMethod::Adaptive) << yes << naiveOld;
            QTest::addRow("Adaptive under Random X, %s", answer)
                << int(SteganoMethod::Adaptive) << int(SteganoMethod::RandomX) << yes
                << QStringLiteral("This picture already holds a hidden message (Adaptive, 17 bytes). Replace it?");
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
        const ExtractOutcome found = RunExtract(w.window.OpenImagePicture(), NoPasswordKey());
        QVERIFY(found.found);
        QCOMPARE(QString::fromStdString(found.text), QStringLiteral("new one"));
        for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive})
            QVERIFY(ExtractWithMethod(w.window.OpenImagePicture(), method, NoPasswordKey()).text !=
                    "the old message!!");
    }

    void aLongerMessageOfTheSameMethodNeedsNoQuestion_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("Naive") << int(SteganoMethod::Naive);
        QTest::newRow("Random X") << int(SteganoMethod::RandomX);
        QTest::newRow("Adaptive") << int(SteganoMethod::Adaptive);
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

    void adaptiveAsksBeforeHidingMoreThanItRecommends()
    {
        QVERIFY(SavePicture(NoisePicture(100, 100, 8), path("adaptive.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("adaptive.png"));
        const Picture loaded = w.window.OpenImagePicture();
        w.choose(SteganoMethod::Adaptive);
        // 100 x 100 pixels: 116 bytes recommended.
        const QString question = QStringLiteral("The message is longer than the 116 bytes recommended for Adaptive in "
                                                "this picture: a trained detector could find it.\rHide it anyway?");
        for (bool yes : {false, true}) {
            w.dialogs.entries.clear();
            w.dialogs.questionAnswer = yes;
            w.insert(QString(117, QLatin1Char('a')));
            QVERIFY(!w.dialogs.entries.isEmpty());
            QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Question);
            QCOMPARE(w.dialogs.entries[0].text, question);
            QCOMPARE(w.dialogs.entries.size(), yes ? 2 : 1);
            QCOMPARE(w.window.OpenImagePicture() == loaded, !yes);
        }
        QVERIFY(w.dialogs.entries[1].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        QCOMPARE(w.status(), QStringLiteral("inserted 117 bytes with Adaptive; not saved yet"));
        const ExtractOutcome found = RunExtract(w.window.OpenImagePicture(), NoPasswordKey());
        QVERIFY(found.found);
        QCOMPARE(int(found.method), int(SteganoMethod::Adaptive));
        QCOMPARE(QString::fromStdString(found.text), QString(117, QLatin1Char('a')));

        // At the recommended length it hides without asking.
        w.dialogs.entries.clear();
        w.insert(QString(116, QLatin1Char('b')));
        QCOMPARE(w.dialogs.entries.size(), 1);
        QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Information);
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
        QVERIFY(SavePicture(NoisePicture(50, 50, 3), path("plain.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("plain.png"));
        Child<QCheckBox>(&w.window, "UseEncryptedTextCheckBox")->setChecked(true);
        w.encryptedText->setPlainText(page);
        w.click("SteganoInsert");
        if (refused) {
            QCOMPARE(w.dialogs.texts(),
                     QStringList{QStringLiteral("The Encryption page does not hold encrypted text. Press Encrypt "
                                                "first, or untick Use encrypted text.")});
            QCOMPARE(w.window.OpenImagePicture(), NoisePicture(50, 50, 3));
        } else {
            QCOMPARE(w.dialogs.texts().size(), 1);
            QVERIFY(w.dialogs.texts()[0].startsWith(QLatin1String("Message has been successfully inserted.\r")));
            const ExtractOutcome found = RunExtract(w.window.OpenImagePicture(), NoPasswordKey());
            QCOMPARE(found.flag, 1);
            QVERIFY(found.text == std::string(32, 'c'));
        }
    }

    void capacityLineFollowsMessageMethodAndPicture()
    {
        QVERIFY(SavePicture(NoisePicture(100, 100, 4), path("hundred.png"), ImageFormat::Png).ok);
        Window w;
        auto* line = Child<QLabel>(&w.window, "CapacityLabel");
        const QColor normal = line->palette().color(QPalette::WindowText);
        w.openText->setPlainText(QStringLiteral("Hello"));
        QCOMPARE(line->text(), QStringLiteral("No picture loaded\nMessage: 5 bytes"));

        w.load(path("hundred.png"));
        const QString head =
            QStringLiteral("Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\n"
                           "Adaptive holds up to 913 bytes, recommended up to 116\n");
        QCOMPARE(line->text(), head + "Message: 5 bytes, " + Local("0.47") + "% of Random X");
        QCOMPARE(line->property("warning").toBool(), false);

        w.openText->setPlainText(QString(2326, QLatin1Char('x')));
        QCOMPARE(line->text(), head + "Message: 2326 bytes, too big for Random X (at most 2325)");
        QCOMPARE(line->property("warning").toBool(), true);
        QVERIFY(line->palette().color(QPalette::WindowText) != normal);
        w.click("SteganoInsert");
        QCOMPARE(w.dialogs.texts().last(),
                 QStringLiteral("Message is too big to fit into an image: 2326 bytes, at most 2325 with Random X."));

        w.choose(SteganoMethod::Naive);
        QCOMPARE(line->text(), head + "Message: 2326 bytes, " + Local("70") + "% of Naive");
        QCOMPARE(line->property("warning").toBool(), false);
        QCOMPARE(line->palette().color(QPalette::WindowText), normal);

        // With "Use encrypted text" the bytes behind the cipher text count, not its characters.
        Child<QCheckBox>(&w.window, "UseEncryptedTextCheckBox")->setChecked(true);
        w.encryptedText->setPlainText(QString::fromStdString(PrintableCipherText(std::string(48, 'c'))));
        QCOMPARE(line->text(), head + "Message: 48 bytes, " + Local("1.6") + "% of Naive");
        w.encryptedText->setPlainText(QStringLiteral("this is not cipher text at all!"));
        QCOMPARE(line->text(), head + "Message: the Encryption page holds no encrypted text");
        QCOMPARE(line->property("warning").toBool(), true);
    }

    void statusBarSaysWhatALoadFoundAndDropped_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("status");
        const QString data = QStringLiteral(VELBRANT_TEST_DATA "/");
        QTest::newRow("plain PNG") << data + "rgb.png"
                                   << "Loaded rgb.png: 3 x 2 pixels, PNG; no message found";
        QTest::newRow("WebP") << data + "rgb.webp"
                              << "Loaded rgb.webp: 3 x 2 pixels, WEBP; no message found";
        QTest::newRow("transparency") << data + "alpha.png"
                                      << "Loaded alpha.png: 3 x 1 pixels, PNG; transparency dropped; no message found";
        QTest::newRow("16 bits") << data + "rgb16.png"
                                 << "Loaded rgb16.png: 2 x 2 pixels, PNG; 16-bit values rounded to 8; no message found";
        QTest::newRow("both") << data + "alpha16.png"
                              << "Loaded alpha16.png: 2 x 1 pixels, PNG; transparency dropped; 16-bit values rounded "
                                 "to 8; no message found";
        QTest::newRow("JPEG") << data + "photo.jpg"
                              << "";
    }
    void statusBarSaysWhatALoadFoundAndDropped()
    {
        QFETCH(QString, file);
        QFETCH(QString, status);
        Window w;
        w.load(file);
        QVERIFY(w.dialogs.entries.isEmpty());
        if (status.isEmpty()) {
            const Picture& p = w.window.OpenImagePicture();
            status = QStringLiteral("Loaded photo.jpg: %1 x %2 pixels, JPEG; no message found")
                         .arg(p.Width())
                         .arg(p.Height());
        }
        QCOMPARE(w.status(), status);
        QCOMPARE(w.window.windowTitle(), QFileInfo(file).fileName() + QStringLiteral("[*] - Velbrant"));
        QVERIFY(!w.window.isWindowModified());
    }

    void statusBarNamesTheMessageFound()
    {
        const QString file = hiddenFile(QStringLiteral("found.png"), "the old message!!", SteganoMethod::RandomX);
        Window w;
        w.load(file);
        QCOMPARE(w.status(),
                 QStringLiteral("Loaded found.png: 100 x 100 pixels, PNG; found a Random X message of 17 bytes"));
    }

    void titleMarksUnsavedWorkAndTheCaptionStaysApart()
    {
        QVERIFY(SavePicture(NoisePicture(60, 60, 8), path("title.png"), ImageFormat::Png).ok);
        Window w;
        w.window.SetProgramCaption(QStringLiteral("My [*] diary"));
        QCOMPARE(w.window.windowTitle(), QStringLiteral("My [*][*] diary"));
        w.load(path("title.png"));
        QCOMPARE(w.window.windowTitle(), QStringLiteral("title.png[*] - My [*][*] diary"));
        QVERIFY(!w.window.isWindowModified());
        w.insert(QStringLiteral("note"));
        QVERIFY(w.window.isWindowModified());
        QVERIFY(w.window.HasUnsavedWork());
        w.saveAs(path("title-out.png"));
        QVERIFY(!w.window.isWindowModified());
        w.click("ClearToZero");
        QVERIFY(w.window.isWindowModified());
        QCOMPARE(w.window.ProgramCaption(), QStringLiteral("My [*] diary"));
        w.window.BuildStateText();
        QCOMPARE(LookupStateValue(w.window.StateText(), "ProgramCaption"), std::string("My [*] diary"));
        // The picture's name and the marker never reach what the password is made of.
        Child<QLineEdit>(&w.window, "CommonPhrase")->setText(QStringLiteral("velbrant"));
        Window other;
        other.window.SetProgramCaption(QStringLiteral("My [*] diary"));
        Child<QLineEdit>(&other.window, "CommonPhrase")->setText(QStringLiteral("velbrant"));
        QCOMPARE(Child<QLineEdit>(&w.window, "PasswdEdit")->text(),
                 Child<QLineEdit>(&other.window, "PasswdEdit")->text());
    }

    void saveIsReadBackAndChecked()
    {
        QVERIFY(SavePicture(NoisePicture(80, 80, 9), path("check.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("check.png"));
        w.saveAs(path("untouched.png"));
        QVERIFY(w.status().startsWith(QLatin1String("saved as untouched.png (PNG, ")));
        QVERIFY(w.status().endsWith(QLatin1String(" kB)")));

        w.insert(QStringLiteral("comes back"));
        w.dialogs.entries.clear();
        bool busyWhileWriting = false;
        {
            WriterSwap writer(
                [&](const Picture& picture, const QString& file, ImageFormat format, const SaveCheck& check) {
                    busyWhileWriting = QApplication::overrideCursor() != nullptr &&
                                       QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                    return SavePicture(picture, file, format, ExistingFile::Replace, check);
                });
            w.saveAs(path("checked.bmp"));
        }
        // Written too soon for a cursor to tell anything (busycursor_test holds the size that raises it).
        QVERIFY(!busyWhileWriting);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QVERIFY(w.dialogs.entries.isEmpty());
        QCOMPARE(w.status(), QStringLiteral("saved and checked: the message comes back from checked.bmp"));
        QVERIFY(!w.window.HasUnsavedWork());
    }

    void theWindowIsPaintedBeforeALongWaitStarts()
    {
        QVERIFY(SavePicture(NoisePicture(300, 200, 18), path("paint.png"), ImageFormat::Png).ok);
        // A save long enough for the busy cursor, as on a picture of a hundred times the size.
        const std::size_t savePixels = TVelbrantMainForm::SavePixelsIn100Ms;
        TVelbrantMainForm::SavePixelsIn100Ms = 300 * 200;
        const auto restore = qScopeGuard([savePixels] { TVelbrantMainForm::SavePixelsIn100Ms = savePixels; });
        Window w;
        ShowAndActivate(&w.window);
        w.load(path("paint.png"));
        QTest::qWait(50);
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* event) override
            {
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } counter;
        auto* view = Child<QLabel>(&w.window, "OpenImage");
        Child<QTabWidget>(&w.window, "SteganographyPageControl")
            ->setCurrentWidget(Child<QWidget>(&w.window, "OpenImageSheet"));
        view->installEventFilter(&counter);
        int paintsWhileWriting = -1;
        {
            WriterSwap writer(
                [&](const Picture& picture, const QString& file, ImageFormat format, const SaveCheck& check) {
                    paintsWhileWriting = counter.paints;
                    return SavePicture(picture, file, format, ExistingFile::Replace, check);
                });
            // What a closing dialog leaves behind: a part of the window that needs painting.
            view->update();
            w.saveAs(path("paint-out.png"));
        }
        QVERIFY(paintsWhileWriting > 0);
    }

    void aSaveThatDoesNotGiveTheMessageBackIsNotMade_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("clears");
        // The whole picture is compared, so both show as other colours; where they start depends on the noise.
        QTest::newRow("device that clears low bits") << kOtherColours << true;
        QTest::newRow("device that stores another picture") << kOtherColours << false;
    }
    void aSaveThatDoesNotGiveTheMessageBackIsNotMade()
    {
        QFETCH(QString, reason);
        QFETCH(bool, clears);
        QVERIFY(SavePicture(NoisePicture(80, 80, 10), path("lossy.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("lossy.png"));
        w.choose(SteganoMethod::Naive);
        w.insert(QStringLiteral("lost on the way"));
        w.dialogs.entries.clear();
        QFile::remove(path("lossy-out.png"));
        {
            // The device stores another picture than the window hands it, and the read-back sees the difference.
            WriterSwap writer([clears](const Picture& picture, const QString& file, ImageFormat format,
                                       const SaveCheck&) {
                const Picture stored =
                    clears ? MaskedCopy(picture, 0x00FEFEFE)
                           : InsertCommand(picture, "other words", 0, SteganoMethod::Naive, KeyMaterial{}).picture;
                PictureProblem problem;
                SaveResult saved = SavePicture(stored, file, format, ExistingFile::Replace, [&](QIODevice* written) {
                    problem = PictureReadBackProblem(written, picture, format, file);
                    return problem.isNone() ? QString() : CoreWords::pictureProblem(problem);
                });
                saved.readBack = problem;
                return saved;
            });
            w.saveAs(path("lossy-out.png"));
        }
        QCOMPARE(w.dialogs.texts().size(), 1);
        const QString said = w.dialogs.texts().constFirst();
        QVERIFY2(said.startsWith(QStringLiteral("The picture was not saved as %1: the hidden message does not come "
                                                "back from the written file: %2")
                                     .arg(path("lossy-out.png"), reason)) &&
                     said.endsWith(QStringLiteral(".\rNo file was made.\rKeep the window open and save it again, as "
                                                  "PNG or BMP.")),
                 qPrintable(said));
        QVERIFY(!QFileInfo::exists(path("lossy-out.png")));
        QCOMPARE(w.status(),
                 QStringLiteral("not saved as lossy-out.png: the message does not come back from the written file"));
        QVERIFY(w.window.HasUnsavedWork());
        QVERIFY(w.window.isWindowModified());
    }

    void quittingAsksOnlyAboutUnsavedWork_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing unsaved") << false << int(UnsavedChoice::Cancel) << true << false;
        QTest::newRow("unsaved, Cancel") << true << int(UnsavedChoice::Cancel) << false << false;
        QTest::newRow("unsaved, Discard") << true << int(UnsavedChoice::Discard) << true << false;
        QTest::newRow("unsaved, Save") << true << int(UnsavedChoice::Save) << true << true;
    }
    void quittingAsksOnlyAboutUnsavedWork()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(bool, written);
        QVERIFY(SavePicture(NoisePicture(40, 40, 11), path("quit.png"), ImageFormat::Png).ok);
        const QString out = path(QStringLiteral("quit-%1.png")
                                     .arg(QString::fromLatin1(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('_'))
                                              .remove(QLatin1Char(','))));
        Window w;
        ShowAndActivate(&w.window);
        w.load(path("quit.png"));
        if (unsaved)
            w.insert(QStringLiteral("keep me"));
        w.dialogs.entries.clear();
        w.dialogs.unsavedAnswer = UnsavedChoice(answer);
        w.dialogs.nextFileName = out;
        QTest::keyClick(&w.window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(w.window.isVisible(), !closes);
        if (unsaved) {
            QVERIFY(!w.dialogs.entries.isEmpty());
            QCOMPARE(w.dialogs.entries[0].text,
                     QStringLiteral("The picture quit.png has an Insert or a wipe that is not saved.\rSave it first?"));
        } else {
            QVERIFY(w.dialogs.entries.isEmpty());
        }
        QCOMPARE(QFileInfo::exists(out), written);
    }

    void loadingAnotherPictureAsksAboutUnsavedWork_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("loads");
        QTest::newRow("Cancel") << int(UnsavedChoice::Cancel) << false;
        QTest::newRow("Discard") << int(UnsavedChoice::Discard) << true;
    }
    void loadingAnotherPictureAsksAboutUnsavedWork()
    {
        QFETCH(int, answer);
        QFETCH(bool, loads);
        QVERIFY(SavePicture(NoisePicture(40, 40, 12), path("first.png"), ImageFormat::Png).ok);
        QVERIFY(SavePicture(NoisePicture(30, 30, 13), path("second.png"), ImageFormat::Png).ok);
        Window w;
        w.load(path("first.png"));
        w.click("RandomClearButton");
        const Picture wiped = w.window.OpenImagePicture();
        w.dialogs.entries.clear();
        w.dialogs.unsavedAnswer = UnsavedChoice(answer);
        w.load(path("second.png"));
        QCOMPARE(w.dialogs.entries.size(), 1);
        QCOMPARE(w.dialogs.entries[0].kind, MessageKind::Question);
        QCOMPARE(w.window.OpenImagePicture(), loads ? NoisePicture(30, 30, 13) : wiped);
        QCOMPARE(w.window.HasUnsavedWork(), !loads);
    }

    void clipboardForgetsThePasswordAfterADelay()
    {
        const int delay = TVelbrantMainForm::ClipboardClearDelayMs;
        TVelbrantMainForm::ClipboardClearDelayMs = 400;
        Window w;
        QClipboard* clipboard = QGuiApplication::clipboard();
        w.click("CopyPasswordToClipboard");
        const QString password = Child<QLineEdit>(&w.window, "PasswdEdit")->text();
        QVERIFY(!password.isEmpty());
        QCOMPARE(clipboard->text(), password);
        QCOMPARE(w.status(), QStringLiteral("password copied; removed from the clipboard in 1 s"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QString(), 3000);
        QCOMPARE(w.status(), QStringLiteral("password removed from the clipboard"));

        // A state exported to the clipboard leaves it the same way.
        w.click("ExportStateButton");
        QVERIFY(clipboard->text().startsWith(QLatin1String("[PasswordState]")));
        QCOMPARE(w.status(), QStringLiteral("state copied; removed from the clipboard in 1 s"));
        QTRY_COMPARE_WITH_TIMEOUT(clipboard->text(), QString(), 3000);

        // What the user copied meanwhile stays.
        w.click("CopyPasswordToClipboard");
        clipboard->setText(QStringLiteral("the user's own text"));
        // The keeper stops at its next tick once it sees the text is no longer ours.
        auto* keeper = w.window.findChild<QTimer*>(QStringLiteral("ClipboardTimer"));
        QVERIFY(keeper && keeper->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!keeper->isActive(), 3000);
        QCOMPARE(clipboard->text(), QStringLiteral("the user's own text"));
        TVelbrantMainForm::ClipboardClearDelayMs = delay;
    }

    void aLoadShowsThePicture_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<bool>("withMessage");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("innerPage");
        for (const char* from : {"dialog", "drop", "outside"}) {
            QTest::addRow("%s on Password", from) << from << "PasswordSheet" << false << "SteganographySheet"
                                                  << "OpenImageSheet";
            QTest::addRow("%s on Encryption", from) << from << "EncryptionSheet" << false << "SteganographySheet"
                                                    << "OpenImageSheet";
            QTest::addRow("%s with a message", from) << from << "AboutSheet" << true << "OpenTextSheet"
                                                     << "OpenImageSheet";
        }
    }
    void aLoadShowsThePicture()
    {
        QFETCH(QString, from);
        QFETCH(QString, startPage);
        QFETCH(bool, withMessage);
        QFETCH(QString, page);
        QFETCH(QString, innerPage);
        QVERIFY(SavePicture(NoisePicture(40, 40, 14), path("shown.png"), ImageFormat::Png).ok);
        const QString file =
            withMessage ? hiddenFile(QStringLiteral("shown-message.png"), "the old message!!", SteganoMethod::Naive)
                        : path("shown.png");
        Window w;
        ShowAndActivate(&w.window);
        w.main->setCurrentWidget(Child<QWidget>(&w.window, qPrintable(startPage)));
        if (from == QLatin1String("dialog")) {
            w.load(file);
        } else if (from == QLatin1String("outside")) {
            w.window.OpenPictureFromOutside(file);
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(file)});
            QWidget* receiver = w.main->currentWidget();
            const QPoint at = receiver->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(receiver, &enter);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(receiver, &drop);
        }
        QCOMPARE(w.window.OpenImagePicture().Width(), 100 - (withMessage ? 0 : 60));
        QCOMPARE(w.page(), page);
        QCOMPARE(w.innerPage(), innerPage);
    }

    void bigPicturesFitTheViewOrShowOnePixelPerPixel()
    {
        QVERIFY(SavePicture(NoisePicture(2000, 1000, 15), path("wide.png"), ImageFormat::Png).ok);
        Window w;
        w.window.resize(600, 514);
        ShowAndActivate(&w.window);
        w.load(path("wide.png"));
        auto* view = Child<QLabel>(&w.window, "OpenImage");
        auto* area = Child<QScrollArea>(&w.window, "OpenImageScrollbox");
        QCOMPARE(view->size(), QSize(2000, 1000)); // 1:1 at the start
        QVERIFY(Child<QToolButton>(&w.window, "OpenImageActualSize")->isChecked());

        QTest::keyClick(&w.window, Qt::Key_0, Qt::ControlModifier);
        QVERIFY(Child<QToolButton>(&w.window, "OpenImageFit")->isChecked());
        QVERIFY(Child<QToolButton>(&w.window, "CovertImageFit")->isChecked());
        const QSize room = area->viewport()->size();
        QVERIFY(view->width() <= room.width() && view->height() <= room.height());
        QVERIFY(view->width() == room.width() || view->height() == room.height());
        QVERIFY(qAbs(view->width() - 2 * view->height()) <= 2);
        QVERIFY(view->hasScaledContents());
        // The view still holds the whole picture; only its painting is scaled.
        QCOMPARE(FromQImage(view->pixmap().toImage()), w.window.OpenImagePicture());

        // A bigger window gives the fitted picture more room.
        const int before = view->width();
        w.window.resize(900, 700);
        QTRY_VERIFY(view->width() > before);

        // The covert view follows the same mode.
        Child<QTabWidget>(&w.window, "SteganographyPageControl")
            ->setCurrentWidget(Child<QWidget>(&w.window, "CovertImageSheet"));
        QVERIFY(Child<QLabel>(&w.window, "CovertImage")->width() < 2000);

        QTest::keyClick(&w.window, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(view->size(), QSize(2000, 1000));
        QVERIFY(!view->hasScaledContents());
        QCOMPARE(Child<QLabel>(&w.window, "CovertImage")->size(), QSize(2000, 1000));
        Child<QToolButton>(&w.window, "CovertImageFit")->click();
        QVERIFY(Child<QLabel>(&w.window, "CovertImage")->width() < 2000);
    }

    void everyControlHasANameAndEveryLabelItsField()
    {
        Window w;
        for (QWidget* widget : w.window.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                                 qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QSpinBox*>(widget) ||
                                 qobject_cast<QCalendarWidget*>(widget) || qobject_cast<QTabWidget*>(widget);
            // Parts of Qt's own composite widgets (the calendar's buttons, a spin box's edit) speak for themselves.
            if (!control || widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            QVERIFY2(accessible, qPrintable(widget->objectName()));
            QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(widget->objectName()));
        }
        for (QLabel* label : w.window.findChildren<QLabel*>()) {
            if (label->text().endsWith(QLatin1Char(':')))
                QVERIFY2(label->buddy() != nullptr, qPrintable(label->objectName()));
        }
    }

    void toolTipsNameTheShortcuts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("key");
        QTest::newRow("Encrypt") << "EncryptButton"
                                 << "(Alt+E)";
        QTest::newRow("Decrypt") << "DecryptButton"
                                 << "(Alt+D)";
        QTest::newRow("Insert") << "SteganoInsert"
                                << "(Alt+I)";
        QTest::newRow("Extract") << "SteganoExtractButton"
                                 << "(Alt+X)";
        QTest::newRow("open") << "OpenFileNameBrowse"
                              << "(Ctrl+O)";
        QTest::newRow("save") << "ImageSaveAs"
                              << "(Ctrl+S)";
        QTest::newRow("fit") << "OpenImageFit"
                             << "(Ctrl+0)";
        QTest::newRow("1:1") << "CovertImageActualSize"
                             << "(Ctrl+1)";
    }
    void toolTipsNameTheShortcuts()
    {
        QFETCH(QString, control);
        QFETCH(QString, key);
        Window w;
        QVERIFY(Child<QWidget>(&w.window, qPrintable(control))->toolTip().endsWith(key));
    }

    void theKeyboardAloneEncryptsInsertsAndExtracts()
    {
        QVERIFY(SavePicture(NoisePicture(60, 60, 16), path("keys.png"), ImageFormat::Png).ok);
        Window w;
        ShowAndActivate(&w.window);
        w.openText->setPlainText(QStringLiteral("by keyboard"));
        w.main->setCurrentWidget(Child<QWidget>(&w.window, "EncryptionSheet"));
        // A mnemonic presses its button as a click does, after the button has shown itself pressed.
        QTest::keyClick(&w.window, Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(!w.encryptedText->toPlainText().isEmpty());
        w.openText->clear();
        QTest::keyClick(&w.window, Qt::Key_D, Qt::AltModifier);
        QTRY_COMPARE(w.openText->toPlainText(), QStringLiteral("by keyboard"));
        QCOMPARE(w.page(), QStringLiteral("OpenTextSheet"));

        w.load(path("keys.png"));
        Child<QTabWidget>(&w.window, "SteganographyPageControl")
            ->setCurrentWidget(Child<QWidget>(&w.window, "SteganoSheet"));
        w.dialogs.entries.clear();
        QTest::keyClick(&w.window, Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(w.dialogs.entries.size(), 1);
        QVERIFY(w.dialogs.texts()[0].startsWith(QLatin1String("Message has been successfully inserted.\r")));
        w.openText->clear();
        QTest::keyClick(&w.window, Qt::Key_X, Qt::AltModifier);
        QTRY_COMPARE(w.openText->toPlainText(), QStringLiteral("by keyboard"));
    }

    // Last: the signal handlers stay for the rest of the process.
    void aTerminationSignalQuitsAtOnceDespiteUnsavedWork()
    {
        QVERIFY(SavePicture(NoisePicture(40, 40, 17), path("signal.png"), ImageFormat::Png).ok);
        Window w;
        ShowAndActivate(&w.window);
        w.load(path("signal.png"));
        w.insert(QStringLiteral("unsaved"));
        QVERIFY(w.window.HasUnsavedWork());
        w.dialogs.entries.clear();
        QuitOnTerminationSignals(qApp);
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(3); }); // the signal did not end the loop
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(w.dialogs.entries.isEmpty());
    }
};

QTEST_MAIN(GuidanceTest)
#include "guidance_test.moc"
