// The busy cursor of Insert: shown for a picture big enough to keep the window waiting, not flashed for a small
// one, and taken down again in either case.
#include "testpictures.h"
#include "windowtest.h"

#include "imageio/imageio.h"

#include <QCursor>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <optional>

class BusyCursorTest : public QObject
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

    void insertShowsTheCursorOnlyForABigPicture_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("busy");
        const int rows = 1000;
        const int wide = static_cast<int>(TVelbrantMainForm::InsertPixelsIn100Ms / rows);
        QTest::newRow("small") << 300 << 200 << false;
        QTest::newRow("a row short of the size") << wide << rows - 1 << false;
        QTest::newRow("the size") << wide << rows << true;
    }

    void insertShowsTheCursorOnlyForABigPicture()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, busy);
        const QString file = m_dir.filePath(QStringLiteral("cover.png"));
        QVERIFY(SavePicture(Noise(width, height, 9), file, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs{&window};
        dialogs.nextFileName = file;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        QVERIFY(dialogs.entries.isEmpty());
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("under the oak"));

        // A timer without delay runs when the window next looks at its events: inside Insert when the cursor goes
        // up, after it otherwise.
        bool ranInside = false;
        bool done = false;
        std::optional<Qt::CursorShape> cursor;
        QTimer::singleShot(0, &window, [&] {
            ranInside = !done;
            if (const QCursor* shown = QApplication::overrideCursor())
                cursor = shown->shape();
        });
        Child<QAbstractButton>(&window, "SteganoInsert")->click();
        done = true;
        QCoreApplication::processEvents();

        QCOMPARE(dialogs.entries.size(), 1);
        QVERIFY(dialogs.entries[0].text.startsWith(QLatin1String("Message has been successfully inserted.\r")));
        QCOMPARE(ranInside, busy);
        QCOMPARE(cursor, busy ? std::optional(Qt::WaitCursor) : std::nullopt);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }
};

QTEST_MAIN(BusyCursorTest)
#include "busycursor_test.moc"
