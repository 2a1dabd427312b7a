// The busy cursor of Insert and the other picture commands: shown for a picture big enough to keep the window
// waiting, not flashed for a small one, and taken down again in either case.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstddef>
#include <limits>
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
        QVERIFY(SavePicture(NoisePicture(width, height, 9), file, ImageFormat::Png).ok);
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

    void eachCommandShowsTheCursorByItsOwnFigure_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("figure"); // which of the command figures the button goes by
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("busy");
        const struct
        {
            const char* button;
            int figure;
        } commands[] = {
            {"ClearToZero", 0}, {"RandomClearButton", 1}, {"RedPlane", 2}, {"ImageSaveAs", 3}, {"CovertImageSaveAs", 3},
        };
        for (const auto& c : commands) {
            QTest::addRow("%s, a row short of the size", c.button) << c.button << c.figure << kRows - 1 << false;
            QTest::addRow("%s, the size", c.button) << c.button << c.figure << kRows << true;
        }
    }

    void eachCommandShowsTheCursorByItsOwnFigure()
    {
        QFETCH(QString, button);
        QFETCH(int, figure);
        QFETCH(int, height);
        QFETCH(bool, busy);
        // Every figure out of reach but the command's own, which a small picture meets: the cursor can only come
        // from the rule of the command that runs.
        std::size_t* figures[] = {&TVelbrantMainForm::ClearToZeroPixelsIn100Ms,
                                  &TVelbrantMainForm::RandomClearPixelsIn100Ms, &TVelbrantMainForm::CovertPixelsIn100Ms,
                                  &TVelbrantMainForm::SavePixelsIn100Ms};
        struct Restore
        {
            std::size_t* figures[4];
            std::size_t kept[4];
            ~Restore()
            {
                for (int i = 0; i < 4; ++i)
                    *figures[i] = kept[i];
            }
        } restore{{figures[0], figures[1], figures[2], figures[3]},
                  {*figures[0], *figures[1], *figures[2], *figures[3]}};
        for (std::size_t* f : figures)
            *f = std::numeric_limits<std::size_t>::max();
        *figures[figure] = std::size_t{kWidth} * kRows;

        const QString file = m_dir.filePath(QStringLiteral("small.png"));
        QVERIFY(SavePicture(NoisePicture(kWidth, height, 4), file, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs{&window};
        dialogs.nextFileName = file;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        QVERIFY(dialogs.entries.isEmpty());
        const QString out = m_dir.filePath(QStringLiteral("out.png"));
        QFile::remove(out);
        dialogs.nextFileName = out;

        bool ranInside = false;
        bool done = false;
        std::optional<Qt::CursorShape> cursor;
        QTimer::singleShot(0, &window, [&] {
            ranInside = !done;
            if (const QCursor* shown = QApplication::overrideCursor())
                cursor = shown->shape();
        });
        Child<QAbstractButton>(&window, button.toLatin1().constData())->click();
        done = true;
        QCoreApplication::processEvents();

        QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
        if (button.contains(QLatin1String("Save")))
            QVERIFY(QFileInfo::exists(out));
        QCOMPARE(ranInside, busy);
        QCOMPARE(cursor, busy ? std::optional(Qt::WaitCursor) : std::nullopt);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

private:
    static constexpr int kWidth = 120;
    static constexpr int kRows = 90;
};

QTEST_MAIN(BusyCursorTest)
#include "busycursor_test.moc"
