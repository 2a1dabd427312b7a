// A command that runs out of memory: the handler guard says so in a sentence, and the window stays as it was.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <cstdlib>

namespace {

// While set, every picture buffer of at least this many bytes fails, as on a machine out of memory.
std::atomic<std::size_t> g_failFrom{0};

class FailingAllocations
{
public:
    explicit FailingAllocations(std::size_t bytes) { g_failFrom = bytes; }
    ~FailingAllocations() { g_failFrom = 0; }
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

} // namespace

// Picture words come from aligned_alloc (imaging/pixelwords.cpp); this program's own definition stands in for the C
// library's, so that a test can make the copy of a big picture fail where the system would.
extern "C" void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept
{
    const std::size_t limit = g_failFrom.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit)
        return nullptr;
    void* memory = nullptr;
    return posix_memalign(&memory, alignment < sizeof(void*) ? sizeof(void*) : alignment, size) == 0 ? memory : nullptr;
}

class MemoryTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ConfigureImageReaders();
    }

    void anInsertOutOfMemoryIsReportedAndChangesNothing()
    {
        // 12 MB of pixel words: the copy Insert makes is the one buffer this large.
        const Picture cover = NoisePicture(2000, 1500, 5);
        const QString file = m_dir.filePath(QStringLiteral("cover.png"));
        QVERIFY(SavePicture(cover, file, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs{&window};
        dialogs.nextFileName = file;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        QVERIFY(dialogs.entries.isEmpty());
        auto* shown = Child<QLabel>(&window, "OpenImage");
        QCOMPARE(FromQImage(shown->pixmap().toImage()).Words(), cover.Words());
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("the message that did not fit"));
        const QString title = window.windowTitle();

        {
            const FailingAllocations outOfMemory(8u << 20);
            Child<QAbstractButton>(&window, "SteganoInsert")->click();
        }
        QCOMPARE(dialogs.entries.size(), 1);
        QVERIFY2(dialogs.entries[0].kind == MessageKind::Critical, qPrintable(dialogs.entries[0].text));
        QCOMPARE(dialogs.entries[0].text, QStringLiteral("Not enough memory to finish this command."));
        // Nothing inserted: the picture shown is the one loaded, it holds no message and nothing waits to be saved.
        QVERIFY(!window.isWindowModified());
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(FromQImage(shown->pixmap().toImage()).Words(), cover.Words());
        Child<QAbstractButton>(&window, "SteganoExtractButton")->click();
        QCOMPARE(dialogs.entries.size(), 2);
        QVERIFY(dialogs.entries[1].text.startsWith(QLatin1String("Image does not contain any message")));

        // With memory to spare the same command goes through: the failure left no state behind.
        Child<QAbstractButton>(&window, "SteganoInsert")->click();
        QCOMPARE(dialogs.entries.size(), 3);
        QVERIFY(dialogs.entries[2].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        QVERIFY(window.isWindowModified());
    }
};

QTEST_MAIN(MemoryTest)
#include "memory_test.moc"
