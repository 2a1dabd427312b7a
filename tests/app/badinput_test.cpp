// Bad input through the window: a picture that does not load, a save that cannot be written, a state file that is
// no state. Each row shows the message the user sees and that every control of the window, the picture, the covert
// view and the files on disk are as they were.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"
#include "support/devicenode.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/stat.h>

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Everything a user can see or that a later command reads, one line per control.
QStringList WindowState(TVelbrantMainForm& window)
{
    QStringList state{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString name = w->objectName() + QLatin1Char('=');
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isCheckable())
            state << name + QString::number(button->isChecked());
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            state << name + QString::number(spin->value()) + QLatin1Char('/') + QString::number(spin->minimum());
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            state << name + edit->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            state << name + memo->toPlainText();
        else if (auto* calendar = qobject_cast<QCalendarWidget*>(w))
            state << name + calendar->selectedDate().toString(Qt::ISODate);
        else if (auto* tabs = qobject_cast<QTabWidget*>(w))
            state << name + QString::number(tabs->currentIndex());
        else if (auto* label = qobject_cast<QLabel*>(w); label && !label->pixmap().isNull()) {
            const QImage image = label->pixmap().toImage();
            state << name + QString::fromLatin1(
                                QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                                         QCryptographicHash::Sha256)
                                    .toHex());
        }
    }
    for (const std::string& line : window.StateText())
        state << QStringLiteral("state: ") + QString::fromStdString(line);
    const Picture& picture = window.OpenImagePicture();
    state << QStringLiteral("picture: %1 x %2 %3")
                 .arg(picture.Width())
                 .arg(picture.Height())
                 .arg(qHash(QByteArrayView(reinterpret_cast<const char*>(picture.Words().data()),
                                           qsizetype(picture.PixelCount() * 4))));
    return state;
}

QMap<QString, QByteArray> Files(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<folder>"));
    }
    return files;
}

} // namespace

class BadInputWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A window that holds a loaded picture, texts on both pages and a diary of its own.
    void prepare(TVelbrantMainForm& window, DialogRecorder& dialogs)
    {
        QVERIFY(SavePicture(NoisePicture(24, 16, 3), path("loaded.png"), ImageFormat::Png).ok);
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet"));
        dialogs.nextFileName = path("loaded.png");
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        QCOMPARE(window.OpenImagePicture().Width(), 24);
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("my own open text"));
        Child<QPlainTextEdit>(&window, "EncryptedText")->setPlainText(QStringLiteral("my own cipher text"));
        Child<QCheckBox>(&window, "Cold")->setChecked(true);
        Child<QCheckBox>(&window, "Fahrenheit")->setChecked(true);
        Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("our phrase"));
        window.BuildStateText();
        dialogs.entries.clear();
    }

    // Runs one bad action and checks that it said what was expected and left everything as it was.
    void checkRow(const std::function<void(TVelbrantMainForm&, DialogRecorder&)>& action, MessageKind kind,
                  const QString& message)
    {
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        prepare(window, dialogs);
        const QStringList before = WindowState(window);
        const auto files = Files(m_dir.path());

        action(window, dialogs);
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.entries[0].kind, kind);
        QCOMPARE(dialogs.entries[0].text, message);
        QCOMPARE(WindowState(window), before);
        QCOMPARE(Files(m_dir.path()), files);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ConfigureImageReaders(); // as the program's start does
    }

    void pictureThatDoesNotLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QFile rgb(QStringLiteral(VELBRANT_TEST_DATA "/truncated.png"));
        QVERIFY(rgb.open(QIODevice::ReadOnly));
        const QByteArray truncated = rgb.readAll();
        QTest::newRow("empty") << "empty.png" << QByteArray() << "the file is empty.";
        QTest::newRow("truncated") << "truncated.png" << truncated << "the file is truncated or damaged.";
        QTest::newRow("text") << "notes.txt" << QByteArray("milk, eggs") << "no reader for the extension \".txt\".";
        QTest::newRow("missing") << "missing.png" << QByteArray("-") << "the file does not exist.";
        QTest::newRow("folder") << "folder.png" << QByteArray("/") << "it is a folder.";
        QFile cut(QStringLiteral(VELBRANT_TEST_DATA "/cut-8bit.bmp"));
        QVERIFY(cut.open(QIODevice::ReadOnly));
        QTest::newRow("BMP short of its rows") << "cut.bmp" << cut.readAll() << "the file is truncated or damaged.";
        QTest::newRow("FIFO") << "pipe.png" << QByteArray("|") << "it is not a regular file.";
        QTest::newRow("bomb") << "too-big.png" << QByteArray("@")
                              << "it is too big: 20000 x 20000 pixels need 1526 MB, more than the 1024 MB a picture "
                                 "may take.";
    }
    void pictureThatDoesNotLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QString file = path(name);
        if (content == "/")
            QVERIFY(QDir().mkpath(file));
        else if (content == "|")
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0644), 0);
        else if (content == "@")
            file = QStringLiteral(VELBRANT_TEST_DATA "/too-big-20000x20000.png");
        else if (content != "-")
            QVERIFY(WriteFile(file, content));
        checkRow(
            [&](TVelbrantMainForm& window, DialogRecorder& dialogs) {
                dialogs.nextFileName = file;
                Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
            },
            MessageKind::Critical, QStringLiteral("Cannot load picture \"%1\": %2").arg(file, reason));
        QDir(file).removeRecursively();
        QFile::remove(path(name));
    }

    void saveThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("picture into a missing folder") << "ImageSaveAs"
                                                       << "gone/out.png"
                                                       << "the folder \"%1/gone\" does not exist.";
        QTest::newRow("picture onto a folder") << "ImageSaveAs"
                                               << "taken.png"
                                               << "Filename refers to a directory.";
        QTest::newRow("covert image into a missing folder") << "CovertImageSaveAs"
                                                            << "gone/covert.png"
                                                            << "the folder \"%1/gone\" does not exist.";
        QTest::newRow("picture onto a link to a device") << "ImageSaveAs"
                                                         << "null.png"
                                                         << "it is not a regular file.";
        QTest::newRow("covert image onto a FIFO") << "CovertImageSaveAs"
                                                  << "fifo.png"
                                                  << "it is not a regular file.";
        QTest::newRow("covert image without a writer") << "CovertImageSaveAs"
                                                       << "covert.xyz"
                                                       << "no writer for the extension \".xyz\".";
    }
    void saveThatCannotBeWritten()
    {
        QFETCH(QString, button);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QVERIFY(QDir().mkpath(path("taken.png")));
        const QString device = QString::fromStdString(DeviceNodeFor(m_dir.path().toStdString()));
        if (device.isEmpty())
            QSKIP("no device node of the test's own may be made here");
        QVERIFY(QFile::link(device, path("null.png")));
        QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.png")).constData(), 0600), 0);
        const QString file = path(target);
        checkRow(
            [&](TVelbrantMainForm& window, DialogRecorder& dialogs) {
                dialogs.nextFileName = file;
                Child<QPushButton>(&window, qPrintable(button))->click();
            },
            MessageKind::Critical,
            QStringLiteral("Cannot save picture \"%1\": %2")
                .arg(file, reason.contains(QLatin1String("%1")) ? reason.arg(m_dir.path()) : reason));
        QDir(path("taken.png")).removeRecursively();
        // Neither node became a file.
        QVERIFY(QFileInfo(path("null.png")).isSymLink());
        struct stat node
        {
        };
        QCOMPARE(::stat(QFile::encodeName(device).constData(), &node), 0);
        QVERIFY(S_ISCHR(node.st_mode));
        QCOMPARE(::lstat(QFile::encodeName(path("fifo.png")).constData(), &node), 0);
        QVERIFY(S_ISFIFO(node.st_mode));
        QVERIFY(QFile::remove(path("null.png")) && QFile::remove(path("fifo.png")));
        if (device != QLatin1String("/dev/null"))
            QVERIFY(QFile::remove(device));
    }

    void stateFileThatIsNoState_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString noState = QStringLiteral("holds no state text: its [PasswordState] line is missing.");
        QTest::newRow("not UTF-8") << QByteArray("[PasswordState]\n_Cold=1\nCommonPhrase=caf\xE9\n")
                                   << "is not UTF-8 text.";
        QTest::newRow("empty") << QByteArray() << noState;
        QTest::newRow("over 1 MiB") << "[PasswordState]\nCommonPhrase=" + QByteArray(1 << 20, 'x') + "\n"
                                    << "is larger than 1 MiB.";
        QTest::newRow("notes") << QByteArray("_Cold=1\nCommonPhrase=x\n") << noState;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16) << "is not UTF-8 text.";
    }
    void stateFileThatIsNoState()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = path(QStringLiteral("state.txt"));
        QVERIFY(WriteFile(file, content));
        checkRow(
            [&](TVelbrantMainForm& window, DialogRecorder& dialogs) {
                dialogs.nextFileName = file;
                Child<QPushButton>(&window, "LoadStateButton")->click();
            },
            MessageKind::Information, QStringLiteral("The state file \"%1\" %2").arg(file, reason));
        QFile::remove(file);
    }
};

QTEST_MAIN(BadInputWindowTest)
#include "badinput_test.moc"
