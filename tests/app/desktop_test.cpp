// How the window meets the desktop: name, version and icon, the keys of its commands, dialogs that remember.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "app/application.h"
#include "imageio/imageio.h"
#include "support/pictureproblem.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QXmlStreamReader>

namespace {

QString PageName(TVelbrantMainForm& window)
{
    return Child<QTabWidget>(&window, "MainNotebook")->currentWidget()->objectName();
}

// Shows the page as a user would, then presses the key where the keyboard focus is.
void PressOnPage(TVelbrantMainForm& window, const QString& page, const QString& innerPage, QKeyCombination key)
{
    auto* main = Child<QTabWidget>(&window, "MainNotebook");
    main->setCurrentWidget(Child<QWidget>(&window, qPrintable(page)));
    if (!innerPage.isEmpty()) {
        QWidget* inner = Child<QWidget>(&window, qPrintable(innerPage));
        qobject_cast<QTabWidget*>(inner->parentWidget()->parentWidget())->setCurrentWidget(inner);
    }
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &window, key.key(), key.keyboardModifiers());
}

QStringList DesktopEntryMimeTypes()
{
    QFile file(QStringLiteral(VELBRANT_DATA "/velbrant.desktop"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

QStringList MetainfoMediaTypes()
{
    QFile file(QStringLiteral(VELBRANT_DATA "/io.github.velbrant.velbrant.metainfo.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList types;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("mediatype"))
            types << xml.readElementText();
    }
    return types;
}

} // namespace

class DesktopTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString folder(const QString& name) const
    {
        QDir(m_dir.path()).mkpath(name);
        return QDir(m_dir.filePath(name)).absolutePath();
    }

public:
    // Run as on a dense screen that Qt scales by 2; QTEST_MAIN calls this before the application exists.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "2"); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        DescribeApplication();
        ConfigureImageReaders();
        QVERIFY(m_dir.isValid());
    }

    void applicationIsNamedVersionedAndHasItsIcon()
    {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Velbrant"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral(VELBRANT_VERSION));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("velbrant"));
        // A display name of its own would be added to every window title.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Velbrant"));
        QVERIFY(!QApplication::windowIcon().pixmap(64).isNull());

        TVelbrantMainForm window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Velbrant"));
        QVERIFY(!window.windowIcon().pixmap(32).isNull());
    }

    void picturesKeepOneScreenPixelPerPicturePixel()
    {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        const QString picture = path(QStringLiteral("dense.png"));
        QVERIFY(SavePicture(NoisePicture(40, 30, 8), picture, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);
        dialogs.nextFileName = picture;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        // Half the size in Qt's scaled units is the picture's own size in pixels of the screen.
        for (const char* view : {"OpenImage", "CovertImage"}) {
            auto* label = Child<QLabel>(&window, view);
            QCOMPARE(label->size(), QSize(20, 15));
            QCOMPARE(label->pixmap().size(), QSize(40, 30));
        }
        Child<QPushButton>(&window, "ClearToZero")->click();
        QCOMPARE(Child<QLabel>(&window, "OpenImage")->size(), QSize(20, 15));

        // Views made for a screen of density 1, then the window moves to this one.
        for (const char* view : {"OpenImage", "CovertImage"}) {
            auto* label = Child<QLabel>(&window, view);
            QPixmap former = label->pixmap();
            former.setDevicePixelRatio(1.0);
            label->setPixmap(former);
            label->adjustSize();
        }
        QVERIFY(window.windowHandle());
        emit window.windowHandle()->screenChanged(window.screen());
        for (const char* view : {"OpenImage", "CovertImage"})
            QCOMPARE(Child<QLabel>(&window, view)->size(), QSize(20, 15));
    }

    void commandKeysWorkFromEveryPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("innerPage");
        QTest::newRow("Password") << "PasswordSheet"
                                  << "";
        QTest::newRow("Password, Settings") << "PasswordSheet"
                                            << "SettingsSheet";
        QTest::newRow("Open text") << "OpenTextSheet"
                                   << "";
        QTest::newRow("Encryption") << "EncryptionSheet"
                                    << "";
        QTest::newRow("Steganography, Method") << "SteganographySheet"
                                               << "SteganoSheet";
        QTest::newRow("Steganography, Covert image") << "SteganographySheet"
                                                     << "CovertImageSheet";
        QTest::newRow("About") << "AboutSheet"
                               << "";
    }
    void commandKeysWorkFromEveryPage()
    {
        QFETCH(QString, page);
        QFETCH(QString, innerPage);
        const QString picture = path(QStringLiteral("keys.png"));
        QVERIFY(SavePicture(NoisePicture(40, 30, 5), picture, ImageFormat::Png).ok);
        const QString saved = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".png");

        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);

        dialogs.nextFileName = picture;
        PressOnPage(window, page, innerPage, Qt::CTRL | Qt::Key_O);
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests[0].mode, FileDialogRequest::Mode::Open);
        QCOMPARE(dialogs.requests[0].title, QStringLiteral("Open picture"));
        QVERIFY(dialogs.requests[0].filter.startsWith(QLatin1String("Pictures (*.")));
        QVERIFY(dialogs.requests[0].filter.endsWith(QLatin1String(";;All files (*)")));
        QCOMPARE(Child<QLineEdit>(&window, "OpenFileNameEdit")->text(), picture);
        QCOMPARE(window.OpenImagePicture(), NoisePicture(40, 30, 5));

        dialogs.nextFileName = saved;
        PressOnPage(window, page, innerPage, Qt::CTRL | Qt::Key_S);
        QCOMPARE(dialogs.requests.size(), 2);
        QCOMPARE(dialogs.requests[1].mode, FileDialogRequest::Mode::Save);
        QCOMPARE(dialogs.requests[1].fileName, picture);
        const LoadResult back = LoadPicture(saved);
        QVERIFY2(back.ok, Described(back.problem).c_str());
        QCOMPARE(back.picture, window.OpenImagePicture());

        PressOnPage(window, page, innerPage, Qt::Key_F1);
        QCOMPARE(PageName(window), QStringLiteral("AboutSheet"));
        QVERIFY(dialogs.entries.isEmpty());

        // Closing the only window ends the program.
        PressOnPage(window, page, innerPage, Qt::CTRL | Qt::Key_Q);
        QVERIFY(!window.isVisible());
    }

    void stateDialogsOpenWhereTheLastOneChose()
    {
        const QString first = folder(QStringLiteral("states one"));
        const QString second = folder(QStringLiteral("states two"));
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        const auto press = [&](const char* button, const QString& answer) {
            dialogs.nextFileName = answer;
            Child<QPushButton>(&window, button)->click();
            return dialogs.requests.last().directory;
        };

        QVERIFY(press("SaveStateButton", first + QStringLiteral("/diary.txt")).isEmpty());
        QCOMPARE(press("LoadStateButton", QString()), first);
        // A cancelled dialog moves nothing.
        QCOMPARE(press("LoadStateButton", second + QStringLiteral("/none.txt")), first);
        // The choice counts even when the file was no state: the user goes on looking there.
        QCOMPARE(dialogs.texts().size(), 1);
        QCOMPARE(press("SaveStateButton", QString()), second);
        QCOMPARE(press("LoadStateButton", first + QStringLiteral("/diary.txt")), second);
        QCOMPARE(press("SaveStateButton", path(QStringLiteral("no such folder/diary.txt"))), first);
        // A folder that is not there is nowhere to open.
        QCOMPARE(press("LoadStateButton", QString()), first);

        // The picture dialogs keep their own folder.
        dialogs.nextFileName.clear();
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        QVERIFY(dialogs.requests.last().directory.isEmpty());
    }

    void openPictureDialogOpensWhereTheLastOneChose()
    {
        const QString first = folder(QStringLiteral("pictures one"));
        const QString second = folder(QStringLiteral("pictures two"));
        const QString picture = first + QStringLiteral("/cat.png");
        QVERIFY(SavePicture(NoisePicture(20, 20, 3), picture, ImageFormat::Png).ok);
        QFile broken(second + QStringLiteral("/broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        const auto browse = [&](const QString& answer) {
            dialogs.nextFileName = answer;
            Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
            return dialogs.requests.last();
        };

        QVERIFY(browse(picture).directory.isEmpty());
        FileDialogRequest next = browse(QString());
        QCOMPARE(next.directory, first);
        QCOMPARE(next.fileName, picture);

        // A file that does not load still moves the dialog; the picture shown stays and is not offered there.
        browse(broken.fileName());
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(Child<QLineEdit>(&window, "OpenFileNameEdit")->text(), picture);
        next = browse(QString());
        QCOMPARE(next.directory, second);
        QVERIFY(next.fileName.isEmpty());

        // Saving is not remembered: the save dialog suggests the loaded file, the open dialog keeps its folder.
        dialogs.nextFileName = folder(QStringLiteral("saved")) + QStringLiteral("/copy.png");
        Child<QPushButton>(&window, "ImageSaveAs")->click();
        QCOMPARE(dialogs.requests.last().fileName, picture);
        QVERIFY(QFile::exists(dialogs.nextFileName));
        QCOMPARE(browse(QString()).directory, second);
    }

    // The desktop offers the program for a file by its shared-mime-info type: every type whose extension the window
    // reads is listed, and nothing it does not read.
    void desktopEntryAndMetainfoListEveryTypeTheWindowOpens()
    {
        const QMimeDatabase mime;
        QStringList opened;
        for (const QString& extension : PictureExtensions()) {
            const QMimeType type =
                mime.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
            // An extension the database does not know (".jfif" here) is no type to list; such a file opens by its
            // content.
            if (!type.isDefault() && !opened.contains(type.name()))
                opened << type.name();
        }
        QVERIFY(opened.contains(QStringLiteral("image/webp")));
        opened.sort();

        QStringList desktop = DesktopEntryMimeTypes();
        QVERIFY(!desktop.isEmpty());
        QCOMPARE(desktop.removeDuplicates(), 0);
        // An alias in the entry would match, but the canonical name is what the desktop's database shows.
        for (const QString& type : desktop)
            QCOMPARE(mime.mimeTypeForName(type).name(), type);
        desktop.sort();
        QCOMPARE(desktop.join(QLatin1Char(';')), opened.join(QLatin1Char(';')));

        QStringList metainfo = MetainfoMediaTypes();
        metainfo.sort();
        QCOMPARE(metainfo.join(QLatin1Char(';')), opened.join(QLatin1Char(';')));
    }

    void saveDialogsOfferPngThenBmp()
    {
        const QString picture = path(QStringLiteral("offer.png"));
        QVERIFY(SavePicture(NoisePicture(20, 20, 6), picture, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        dialogs.nextFileName = picture;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        dialogs.nextFileName.clear();
        for (const char* button : {"ImageSaveAs", "CovertImageSaveAs"}) {
            Child<QPushButton>(&window, button)->click();
            QCOMPARE(dialogs.requests.last().mode, FileDialogRequest::Mode::Save);
            QCOMPARE(dialogs.requests.last().filter, QStringLiteral("PNG image (*.png);;BMP image (*.bmp)"));
            QCOMPARE(dialogs.requests.last().defaultSuffix, QStringLiteral("png"));
        }
    }

    // The real dialog: a name typed without an extension gets the one of the filter the user picked.
    void theSuffixFollowsTheChosenFilter()
    {
        FileDialogRequest request;
        request.mode = FileDialogRequest::Mode::Save;
        request.title = QStringLiteral("Save image as");
        request.filter = SavePictureFilter();
        request.defaultSuffix = QStringLiteral("png");
        request.directory = folder(QStringLiteral("suffix"));
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(nullptr, request);
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        QCOMPARE(dialog->nameFilters(),
                 QStringList({QStringLiteral("PNG image (*.png)"), QStringLiteral("BMP image (*.bmp)")}));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("PNG image (*.png)"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("png"));

        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        // As a user picks a filter: by the keyboard on the filter box.
        const auto pick = [&](int index) {
            QTest::keyClick(types, index > types->currentIndex() ? Qt::Key_Down : Qt::Key_Up);
            QCOMPARE(types->currentIndex(), index);
        };
        pick(1);
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("BMP image (*.bmp)"));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("bmp"));
        dialog->selectFile(QStringLiteral("holiday"));
        QCOMPARE(dialog->selectedFiles(), QStringList(request.directory + QStringLiteral("/holiday.bmp")));
        pick(0);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("png"));
        dialog->selectFile(QStringLiteral("holiday"));
        QCOMPARE(dialog->selectedFiles(), QStringList(request.directory + QStringLiteral("/holiday.png")));
    }

    void afterASaveTheTitleAndTheNextSaveNameTheSavedFile()
    {
        const QString picture = path(QStringLiteral("clean.png"));
        QVERIFY(SavePicture(NoisePicture(40, 30, 7), picture, ImageFormat::Png).ok);
        const QString copy = folder(QStringLiteral("copies")) + QStringLiteral("/marked.bmp");
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        dialogs.nextFileName = picture;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("hello"));
        Child<QPushButton>(&window, "SteganoInsert")->click();
        QVERIFY(window.HasUnsavedWork());

        dialogs.nextFileName = copy;
        Child<QPushButton>(&window, "ImageSaveAs")->click();
        QVERIFY(!window.HasUnsavedWork());
        QCOMPARE(window.windowTitle(), QStringLiteral("marked.bmp[*] - Velbrant"));
        QCOMPARE(Child<QLineEdit>(&window, "OpenFileNameEdit")->text(), copy);

        dialogs.nextFileName.clear();
        Child<QPushButton>(&window, "ImageSaveAs")->click();
        QCOMPARE(dialogs.requests.last().fileName, copy);
        Child<QPushButton>(&window, "CovertImageSaveAs")->click();
        QCOMPARE(dialogs.requests.last().fileName, copy + QStringLiteral(".7.png"));

        // A save that fails names nothing new.
        dialogs.nextFileName = path(QStringLiteral("no such folder/lost.png"));
        Child<QPushButton>(&window, "ImageSaveAs")->click();
        QCOMPARE(window.windowTitle(), QStringLiteral("marked.bmp[*] - Velbrant"));
        QCOMPARE(Child<QLineEdit>(&window, "OpenFileNameEdit")->text(), copy);
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
