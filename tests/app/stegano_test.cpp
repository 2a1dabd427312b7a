// The Steganography page: loading, Insert, Extract, the wipes, the covert view and saving, through the window.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "stegano/commands.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

KeyMaterial NoPasswordKey(const char* phrase = "meadows")
{
    return CalculateDigest(phrase);
}

QByteArray FileHead(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// A decimal written with the locale's separator, as the percentages are.
QString Local(QString number)
{
    return number.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// What a label shows, in working form.
Picture Shown(QLabel* label)
{
    return FromQImage(label->pixmap().toImage());
}

struct SteganoPage
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};

    QPlainTextEdit* openText = Child<QPlainTextEdit>(&window, "OpenText");
    QPlainTextEdit* encryptedText = Child<QPlainTextEdit>(&window, "EncryptedText");
    QTabWidget* main = Child<QTabWidget>(&window, "MainNotebook");
    QTabWidget* inner = Child<QTabWidget>(&window, "SteganographyPageControl");
    QLineEdit* fileName = Child<QLineEdit>(&window, "OpenFileNameEdit");

    SteganoPage() { main->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet")); }

    void load(const QString& path)
    {
        dialogs.nextFileName = path;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
    }
    void click(const char* button) { Child<QAbstractButton>(&window, button)->click(); }
    QString page() const { return main->currentWidget()->objectName(); }
};

} // namespace

class SteganoPageTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A picture file holding text hidden the way the program hides it.
    QString hiddenFile(const QString& name, const std::string& text, int flag, SteganoMethod method,
                       const KeyMaterial& key, int32_t width = 100, int32_t height = 100)
    {
        const InsertOutcome inserted = InsertCommand(NoisePicture(width, height, 7), text, flag, method, key);
        if (!inserted.ok)
            return {};
        const QString file = path(name);
        return SavePicture(inserted.picture, file, ImageFormat::Png).ok ? file : QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
    }

    void loadingAPictureWithAMessageShowsItAndItsPage_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("page");
        QTest::newRow("Naive") << int(SteganoMethod::Naive) << "OpenTextSheet";
        QTest::newRow("Random X") << int(SteganoMethod::RandomX) << "OpenTextSheet";
    }
    void loadingAPictureWithAMessageShowsItAndItsPage()
    {
        QFETCH(int, method);
        QFETCH(QString, page);
        const QString file =
            hiddenFile(QStringLiteral("hello%1.png").arg(method), "Hello", 0, SteganoMethod(method), NoPasswordKey());
        QVERIFY(!file.isEmpty());
        SteganoPage p;
        p.openText->setPlainText(QStringLiteral("draft"));
        p.load(file);
        QCOMPARE(p.dialogs.requests.last().mode, FileDialogRequest::Mode::Open);
        QVERIFY(p.dialogs.requests.last().filter.startsWith(QLatin1String("Pictures (*.")));
        QVERIFY(p.dialogs.requests.last().filter.endsWith(QLatin1String(";;All files (*)")));
        const QString share = Local(method == int(SteganoMethod::Naive) ? "0.15" : "0.21");
        QCOMPARE(p.dialogs.texts(), QStringList{"Secret message has been found.\rPlaintext message is 5 bytes long.\r"
                                                "Message occupies " +
                                                share + "% of an image."});
        QCOMPARE(p.page(), page);
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(p.fileName->text(), file);
        QCOMPARE(p.window.OpenImagePicture().Width(), 100);
        QCOMPARE(Shown(Child<QLabel>(&p.window, "OpenImage")), p.window.OpenImagePicture());
        QCOMPARE(Shown(Child<QLabel>(&p.window, "CovertImage")),
                 CovertImageOf(true, true, true, true, p.window.OpenImagePicture()));
        // The former text is one Undo away.
        p.openText->undo();
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("draft"));
    }

    void encryptedMessageComesBackAsCipherText()
    {
        SteganoPage p;
        p.openText->setPlainText(QStringLiteral("meet at dawn"));
        p.click("EncryptButton");
        const QString cipherText = p.encryptedText->toPlainText();
        QVERIFY(!cipherText.isEmpty());
        QVERIFY(SavePicture(NoisePicture(60, 40, 3), path("carrier.png"), ImageFormat::Png).ok);
        p.load(path("carrier.png"));
        QVERIFY(p.dialogs.entries.isEmpty());

        Child<QCheckBox>(&p.window, "UseEncryptedTextCheckBox")->click();
        p.click("SteganoInsert");
        QCOMPARE(p.dialogs.entries.size(), 1);
        QVERIFY(p.dialogs.entries[0].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));

        p.encryptedText->clear();
        p.openText->clear();
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.entries.size(), 2);
        QVERIFY(p.dialogs.entries[1].text.contains(QLatin1String("\rEncrypted message is 16 bytes long.\r")));
        QCOMPARE(p.page(), QStringLiteral("EncryptionSheet"));
        QCOMPARE(p.encryptedText->toPlainText(), cipherText);
        QVERIFY(p.openText->toPlainText().isEmpty());
        p.click("DecryptButton");
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("meet at dawn"));
    }

    void loadingWithoutAMessageSaysNothing()
    {
        QVERIFY(SavePicture(NoisePicture(50, 50, 11), path("plain.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("plain.png"));
        QVERIFY(p.dialogs.entries.isEmpty());
        QCOMPARE(p.page(), QStringLiteral("SteganographySheet"));
        QCOMPARE(p.fileName->text(), path("plain.png"));
    }

    void failedLoadChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unknown extension") << "notes.xyz" << QByteArray("just text");
        QTest::newRow("broken png") << "broken.png" << kPngSignature + QByteArray("\0\0\0\rIHDR", 8);
        QTest::newRow("missing") << "missing.png" << QByteArray();
    }
    void failedLoadChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString bad = path(name);
        if (!content.isEmpty()) {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(SavePicture(NoisePicture(20, 10, 5), path("good.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("good.png"));
        const Picture before = p.window.OpenImagePicture();
        const Picture covertBefore = Shown(Child<QLabel>(&p.window, "CovertImage"));
        p.openText->setPlainText(QStringLiteral("kept"));
        p.encryptedText->setPlainText(QStringLiteral("kept too"));

        p.load(bad);
        QCOMPARE(p.dialogs.entries.size(), 1);
        QCOMPARE(p.dialogs.entries[0].kind, MessageKind::Critical);
        QVERIFY2(p.dialogs.entries[0].text.contains(name), qPrintable(p.dialogs.entries[0].text));
        QCOMPARE(p.window.OpenImagePicture(), before);
        QCOMPARE(Shown(Child<QLabel>(&p.window, "CovertImage")), covertBefore);
        QCOMPARE(p.fileName->text(), path("good.png"));
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(p.encryptedText->toPlainText(), QStringLiteral("kept too"));
        QCOMPARE(p.page(), QStringLiteral("SteganographySheet"));
    }

    void droppedFileLoadsLikeTheBrowseButton_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "TVelbrantMainForm";
        QTest::newRow("image view") << "OpenImageScrollbox";
        QTest::newRow("memo") << "OpenText";
    }
    void droppedFileLoadsLikeTheBrowseButton()
    {
        QFETCH(QString, target);
        const QString file = hiddenFile(QStringLiteral("dropped.png"), "dropped text", 0, SteganoMethod::Naive, {});
        QVERIFY(!file.isEmpty());
        SteganoPage p;
        if (target == QLatin1String("OpenText"))
            p.main->setCurrentWidget(Child<QWidget>(&p.window, "OpenTextSheet"));
        else if (target == QLatin1String("OpenImageScrollbox"))
            p.inner->setCurrentIndex(0);
        ShowAndActivate(&p.window);
        QWidget* receiver =
            target == QLatin1String("TVelbrantMainForm") ? &p.window : Child<QWidget>(&p.window, qPrintable(target));
        if (auto* area = qobject_cast<QAbstractScrollArea*>(receiver))
            receiver = area->viewport();

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at = receiver->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(receiver, &drop);
        QCOMPARE(p.fileName->text(), file);
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("dropped text"));
        QCOMPARE(p.dialogs.entries.size(), 1);
    }

    void insertAndExtractCheckTheirInputs()
    {
        SteganoPage p;
        p.click("SteganoInsert");
        p.click("SteganoExtractButton");
        p.click("ClearToZero");
        p.click("RandomClearButton");
        QCOMPARE(p.dialogs.texts(), (QStringList{"Please load an image first.", "Please load an image first.",
                                                 "There is no image to clear\rPlease load an image first.",
                                                 "There is no image to clear\rPlease load an image first."}));
        // Nothing asked for the password without a picture.
        QVERIFY(Child<QLineEdit>(&p.window, "PasswdHexEdit")->text().isEmpty());

        QVERIFY(SavePicture(NoisePicture(1, 2, 1), path("tiny.png"), ImageFormat::Png).ok);
        QVERIFY(SavePicture(NoisePicture(10, 10, 1), path("small.png"), ImageFormat::Png).ok);
        p.dialogs.entries.clear();
        p.click("SteganoAlgorithmNaive");
        p.load(path("tiny.png"));
        p.openText->setPlainText(QStringLiteral("x"));
        p.click("SteganoInsert");
        p.load(path("small.png"));
        p.openText->clear();
        p.click("SteganoInsert");
        p.openText->setPlainText(QString(26, QLatin1Char('y'))); // capacity 33: 26 + 7 is too much
        p.click("SteganoInsert");
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.texts(), (QStringList{"Please load an image first.",
                                                 "Message is empty. There is nothing to insert into an image.",
                                                 "Message is too big to fit into an image: 26 bytes, at most 25 "
                                                 "with Naive.",
                                                 "Image does not contain any message or a password is required."}));
        QCOMPARE(p.window.OpenImagePicture(), NoisePicture(10, 10, 1));
    }

    void naiveInsertThenExtract()
    {
        QVERIFY(SavePicture(NoisePicture(100, 100, 2), path("hundred.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("hundred.png"));
        p.click("SteganoAlgorithmNaive");
        p.openText->setPlainText(QStringLiteral("Hello"));
        p.click("SteganoInsert");
        QCOMPARE(p.dialogs.texts(),
                 QStringList{"Message has been successfully inserted.\rMessage occupies " + Local("0.33") +
                             "% of an image.\rCannot judge this picture: no structure for the "
                             "predictor."});
        QVERIFY(p.window.OpenImagePicture() != NoisePicture(100, 100, 2));
        QCOMPARE(Shown(Child<QLabel>(&p.window, "OpenImage")), p.window.OpenImagePicture());
        QCOMPARE(p.page(), QStringLiteral("SteganographySheet"));

        p.openText->clear();
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.texts().last(), "Secret message has been found.\rPlaintext message is 5 bytes long.\r"
                                           "Message occupies " +
                                               Local("0.15") + "% of an image.");
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(p.page(), QStringLiteral("OpenTextSheet"));

        // Saved as PNG and loaded again, the message is still there.
        p.dialogs.nextFileName = path("hidden.png");
        p.click("ImageSaveAs");
        p.dialogs.entries.clear();
        SteganoPage again;
        again.load(path("hidden.png"));
        QCOMPARE(again.openText->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(again.window.OpenImagePicture(), p.window.OpenImagePicture());
    }

    void passwordProtectedMessageNeedsTheSameDiary()
    {
        QVERIFY(SavePicture(NoisePicture(80, 80, 4), path("secret.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("secret.png"));
        auto* usePassword = Child<QCheckBox>(&p.window, "UsePasswordCheckBox");
        usePassword->click();
        Child<QCheckBox>(&p.window, "Fox")->click();
        p.openText->setPlainText(QStringLiteral("under the oak"));
        p.click("SteganoInsert");
        p.openText->clear();

        const QString nothing = QStringLiteral("Image does not contain any message or a password is required.");
        usePassword->click();
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.texts().last(), nothing);
        usePassword->click();
        Child<QCheckBox>(&p.window, "Fox")->click();
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.texts().last(), nothing);
        Child<QCheckBox>(&p.window, "Fox")->click();
        p.click("SteganoExtractButton");
        QVERIFY(p.dialogs.texts().last().startsWith(QLatin1String("Secret message has been found.")));
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("under the oak"));
    }

    void noPasswordPhraseIsASetting()
    {
        const QString file =
            hiddenFile(QStringLiteral("phrase.png"), "fields", 0, SteganoMethod::RandomX, NoPasswordKey("hedgerows"));
        QVERIFY(!file.isEmpty());
        {
            SteganoPage p;
            p.load(file);
            QVERIFY(p.dialogs.entries.isEmpty());
        }
        QSettings().setValue(QStringLiteral("Steganography/NoPasswordPhrase"), QStringLiteral("hedgerows"));
        SteganoPage p;
        p.load(file);
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        QCOMPARE(p.dialogs.entries.size(), 1);
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("fields"));
    }

    void naiveDisablesUsePassword()
    {
        SteganoPage p;
        auto* usePassword = Child<QCheckBox>(&p.window, "UsePasswordCheckBox");
        QVERIFY(Child<QRadioButton>(&p.window, "SteganoAlgorithmRandomX")->isChecked());
        QVERIFY(usePassword->isEnabled());
        usePassword->click();
        p.click("SteganoAlgorithmNaive");
        QVERIFY(!usePassword->isChecked());
        QVERIFY(!usePassword->isEnabled());
        p.click("SteganoAlgorithmRandomX");
        QVERIFY(usePassword->isEnabled());
        QVERIFY(!usePassword->isChecked());
    }

    void covertViewFollowsOnlyWhenRefreshed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("refresh");
        for (const char* command : {"SteganoInsert", "ClearToZero", "RandomClearButton"}) {
            QTest::addRow("%s, page shown", command) << command << "CovertImageSheet";
            QTest::addRow("%s, box changed", command) << command << "ColourCheckBox";
        }
    }
    void covertViewFollowsOnlyWhenRefreshed()
    {
        QFETCH(QString, command);
        QFETCH(QString, refresh);
        QVERIFY(SavePicture(NoisePicture(30, 30, 21), path("refresh.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("refresh.png"));
        auto* covert = Child<QLabel>(&p.window, "CovertImage");
        const Picture before = Shown(covert);
        p.openText->setPlainText(QStringLiteral("a message that changes the carrier bits"));

        p.click(qPrintable(command));
        QVERIFY(p.window.OpenImagePicture() != NoisePicture(30, 30, 21));
        QCOMPARE(Shown(covert), before);

        bool colour = true;
        if (refresh == QLatin1String("CovertImageSheet")) {
            p.inner->setCurrentWidget(Child<QWidget>(&p.window, "CovertImageSheet"));
        } else {
            p.click(qPrintable(refresh));
            colour = false;
        }
        QCOMPARE(Shown(covert), CovertImageOf(true, true, true, colour, p.window.OpenImagePicture()));
    }

    void wipesChangeThePictureAndTheCovertViewFollowsWhenShown()
    {
        const QString file = hiddenFile(QStringLiteral("wipe.png"), "wipe me", 0, SteganoMethod::Naive, {});
        QVERIFY(!file.isEmpty());
        SteganoPage p;
        p.load(file);
        auto* covert = Child<QLabel>(&p.window, "CovertImage");
        const Picture loaded = p.window.OpenImagePicture();

        p.click("ClearToZero");
        QCOMPARE(p.dialogs.entries.size(), 1); // only the found box of the load
        for (const uint32_t word : p.window.OpenImagePicture().Words())
            QCOMPARE(word & 0x00010101u, 0u);
        QCOMPARE(Shown(Child<QLabel>(&p.window, "OpenImage")), p.window.OpenImagePicture());
        // Not refreshed until its page is shown.
        QCOMPARE(Shown(covert), CovertImageOf(true, true, true, true, loaded));
        p.inner->setCurrentWidget(Child<QWidget>(&p.window, "CovertImageSheet"));
        const Picture black = Shown(covert);
        QVERIFY(std::all_of(black.Words().begin(), black.Words().end(), [](uint32_t w) { return w == 0; }));
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.texts().last(),
                 QStringLiteral("Image does not contain any message or a password is required."));

        p.click("RandomClearButton");
        const Picture random = p.window.OpenImagePicture();
        int changed = 0;
        for (std::size_t i = 0; i < random.Words().size(); ++i) {
            QCOMPARE(random.Words()[i] & 0xFFFEFEFEu, loaded.Words()[i] & 0x00FEFEFEu);
            changed += (random.Words()[i] & 0x00010101u) != 0;
        }
        QVERIFY(changed > 0);
        QVERIFY(changed <= 100 * 100 * 20 / 100 + 1);
    }

    void planeBoxesRefreshTheCovertView()
    {
        SteganoPage p;
        // Before any load the boxes only change themselves.
        p.click("GreenPlane");
        QVERIFY(Child<QLabel>(&p.window, "CovertImage")->pixmap().isNull());
        p.click("GreenPlane");

        QVERIFY(SavePicture(NoisePicture(30, 20, 9), path("planes.png"), ImageFormat::Png).ok);
        p.load(path("planes.png"));
        p.click("RedPlane");
        p.click("BluePlane");
        p.click("ColourCheckBox");
        const Picture onlyGreen = Shown(Child<QLabel>(&p.window, "CovertImage"));
        QCOMPARE(onlyGreen, CovertImageOf(false, true, false, false, p.window.OpenImagePicture()));
        for (const uint32_t word : onlyGreen.Words())
            QVERIFY(word == 0 || word == 0x808080u);
    }

    void saveNamesFollowTheFormatRules_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("box");
        QTest::newRow("JPG") << "photo.JPG"
                             << "photo.png" << kPngSignature << ".jpg";
        QTest::newRow("BMP") << "photo.BMP"
                             << "photo.BMP" << QByteArray("BM") << "";
        QTest::newRow("Png") << "photo.Png"
                             << "photo.Png" << kPngSignature << "";
        QTest::newRow("none") << "photo"
                              << "photo.png" << kPngSignature << "(none)";
        QTest::newRow("dotted folder") << "my.pictures/photo"
                                       << "my.pictures/photo.png" << kPngSignature << "(none)";
    }
    void saveNamesFollowTheFormatRules()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, head);
        QFETCH(QString, box);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("my.pictures")));
        QVERIFY(SavePicture(NoisePicture(16, 16, 8), path("source.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("source.png"));
        p.dialogs.nextFileName = dir.filePath(chosen);
        p.click("ImageSaveAs");
        QCOMPARE(p.dialogs.requests.last().fileName, path("source.png"));
        // PNG offered first; the name the user gives still decides the format.
        QCOMPARE(p.dialogs.requests.last().filter, QStringLiteral("PNG image (*.png);;BMP image (*.bmp)"));
        if (box.isEmpty()) {
            QVERIFY(p.dialogs.entries.isEmpty());
        } else {
            const QString ext = box == QLatin1String("(none)") ? QString() : box;
            QCOMPARE(p.dialogs.texts(),
                     QStringList{QStringLiteral("Filename: \r") + dir.filePath(chosen) +
                                 QStringLiteral("\rwill be saved in PNG format as:\r") + dir.filePath(written) +
                                 QStringLiteral("\rbecause ") + ext + QStringLiteral(" format is not supported.")});
        }
        QCOMPARE(FileHead(dir.filePath(written), head.size()), head);
        const LoadResult back = LoadPicture(dir.filePath(written));
        QVERIFY(back.ok);
        QCOMPARE(back.picture, p.window.OpenImagePicture());
    }

    void renamedSaveAsksBeforeReplacingAFile()
    {
        QVERIFY(SavePicture(NoisePicture(16, 16, 8), path("source.png"), ImageFormat::Png).ok);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("holiday.png"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's own file");
        file.close();

        SteganoPage p;
        p.load(path("source.png"));
        p.dialogs.nextFileName = dir.filePath(QStringLiteral("holiday.jpeg"));
        p.dialogs.questionAnswer = false;
        p.click("ImageSaveAs");
        QCOMPARE(p.dialogs.entries.size(), 1);
        QCOMPARE(p.dialogs.entries[0].kind, MessageKind::Question);
        QVERIFY(p.dialogs.entries[0].text.contains(existing + QStringLiteral(" already exists.")));
        QCOMPARE(FileHead(existing, 100), QByteArray("the user's own file"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("holiday.jpeg"))));

        p.dialogs.questionAnswer = true;
        p.click("ImageSaveAs");
        QCOMPARE(FileHead(existing, 8), kPngSignature);
    }

    void failedSaveKeepsTheOldFileAndSaysWhy()
    {
        QVERIFY(SavePicture(NoisePicture(16, 16, 8), path("source.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("source.png"));
        const QString target = path("no such folder/out.png");
        p.dialogs.nextFileName = target;
        p.click("ImageSaveAs");
        QCOMPARE(p.dialogs.entries.size(), 1);
        QCOMPARE(p.dialogs.entries[0].kind, MessageKind::Critical);
        QVERIFY2(p.dialogs.entries[0].text.contains(QLatin1String("out.png")), qPrintable(p.dialogs.entries[0].text));
        QVERIFY(!QFile::exists(target));
    }

    void covertSaveSuggestsSevenPng()
    {
        QVERIFY(SavePicture(NoisePicture(24, 12, 6), path("cat.png"), ImageFormat::Png).ok);
        SteganoPage p;
        p.load(path("cat.png"));
        p.inner->setCurrentWidget(Child<QWidget>(&p.window, "CovertImageSheet"));
        p.dialogs.nextFileName = path("cover.bmp");
        p.click("CovertImageSaveAs");
        QCOMPARE(p.dialogs.requests.last().fileName, path("cat.png") + QStringLiteral(".7.png"));
        QVERIFY(p.dialogs.entries.isEmpty());
        QCOMPARE(FileHead(path("cover.bmp"), 2), QByteArray("BM"));
        const LoadResult back = LoadPicture(path("cover.bmp"));
        QVERIFY(back.ok);
        QCOMPARE(back.picture, CovertImageOf(true, true, true, true, p.window.OpenImagePicture()));
    }

    void savingWithoutAPictureOpensTheDialogAndWritesNothing()
    {
        SteganoPage p;
        p.dialogs.nextFileName = path("nothing.png");
        p.click("ImageSaveAs");
        p.click("CovertImageSaveAs");
        QCOMPARE(p.dialogs.requests.size(), 2);
        QVERIFY(p.dialogs.requests[0].fileName.isEmpty());
        QCOMPARE(p.dialogs.requests[1].fileName, QStringLiteral(".7.png"));
        QCOMPARE(p.dialogs.texts(), (QStringList{"There is no image to save\rPlease load an image first.",
                                                 "There is no image to save\rPlease load an image first."}));
        QVERIFY(!QFile::exists(path("nothing.png")));

        p.dialogs.entries.clear();
        p.dialogs.nextFileName.clear();
        p.click("ImageSaveAs");
        p.click("CovertImageSaveAs");
        QCOMPARE(p.dialogs.requests.size(), 4);
        QVERIFY(p.dialogs.entries.isEmpty());
    }

    void onlyTheRandomXAttemptComputesThePassword()
    {
        const QString naive = hiddenFile(QStringLiteral("keyless.png"), "no key needed", 0, SteganoMethod::Naive, {});
        QVERIFY(!naive.isEmpty());
        QVERIFY(SavePicture(NoisePicture(40, 40, 12), path("empty.png"), ImageFormat::Png).ok);
        SteganoPage p;
        auto* hex = Child<QLineEdit>(&p.window, "PasswdHexEdit");
        Child<QCheckBox>(&p.window, "UsePasswordCheckBox")->click();

        // Naive finds its message first, so no password is asked for, on loading or on Extract.
        p.load(naive);
        QCOMPARE(p.openText->toPlainText(), QStringLiteral("no key needed"));
        p.click("SteganoExtractButton");
        QCOMPARE(p.dialogs.entries.size(), 2);
        QVERIFY(hex->text().isEmpty());

        p.load(path("empty.png"));
        QCOMPARE(p.dialogs.entries.size(), 2);
        QCOMPARE(hex->text().size(), 64);
        // The steganography commands compute the password for its digest; the password field is not theirs.
        QVERIFY(Child<QLineEdit>(&p.window, "PasswdEdit")->text().isEmpty());
    }
};

QTEST_MAIN(SteganoPageTest)
#include "stegano_test.moc"
