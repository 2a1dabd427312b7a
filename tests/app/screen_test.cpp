// The window's first size and place on a screen that Qt scales by 2: 1600 x 1000 pixels are 800 x 500 units.
#include "windowtest.h"

#include "app/firstplacement.h"

#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryFile>

#include <memory>

namespace {

// The offscreen platform's screens come from a file named in the platform's options.
std::unique_ptr<QTemporaryFile> g_screens;

struct PlacementCase
{
    const char* name;
    QSize size, minimum;
    QMargins frame;
    QRect available;
    QSize expectedSize, expectedMinimum;
    QPoint expectedTopLeft;
};

} // namespace

class ScreenTest : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        g_screens = std::make_unique<QTemporaryFile>();
        if (g_screens->open()) {
            g_screens->write(R"({"screens": [{"name": "dense", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            g_screens->flush();
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + g_screens->fileName().toLocal8Bit());
        qputenv("QT_SCALE_FACTOR", "2");
    }

private slots:
    void theWindowOpensInsideAScaledScreen()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry(), QRect(0, 0, 800, 500));
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);
        const QRect available = screen->availableGeometry();
        QVERIFY2(available.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                            .arg(window.frameGeometry().x())
                                                                            .arg(window.frameGeometry().y())
                                                                            .arg(window.frameGeometry().width())
                                                                            .arg(window.frameGeometry().height())));
        // The tabs and the status bar are on the screen, not only the frame.
        for (QWidget* part : {static_cast<QWidget*>(Child<QTabWidget>(&window, "MainNotebook")->tabBar()),
                              static_cast<QWidget*>(Child<QStatusBar>(&window, "StatusBar"))}) {
            const QRect onScreen(part->mapToGlobal(QPoint()), part->size());
            QVERIFY2(available.contains(onScreen), qPrintable(part->objectName()));
        }
        // The width the window was designed with still fits, and is kept.
        QCOMPARE(window.width(), 600);
    }

    void theFirstPlacementKeepsTheFrameInTheAvailableArea()
    {
        const PlacementCase cases[] = {
            {"fits: kept and centred",
             {600, 514},
             {600, 400},
             {},
             {0, 0, 1600, 1000},
             {600, 514},
             {600, 400},
             {500, 243}},
            {"too tall: height cut", {600, 514}, {600, 400}, {}, {0, 0, 800, 500}, {600, 500}, {600, 400}, {100, 0}},
            {"frame counted", {600, 514}, {600, 400}, {2, 24, 2, 2}, {0, 0, 800, 500}, {600, 474}, {600, 400}, {98, 0}},
            {"panel at the top", {600, 514}, {600, 400}, {}, {0, 32, 800, 468}, {600, 468}, {600, 400}, {100, 32}},
            {"smaller than the minimum", {600, 514}, {600, 400}, {}, {0, 0, 512, 384}, {512, 384}, {512, 384}, {0, 0}},
            {"second screen", {600, 514}, {600, 400}, {}, {1600, 0, 800, 600}, {600, 514}, {600, 400}, {1700, 43}},
        };
        for (const PlacementCase& c : cases) {
            const FirstPlacement place = PlaceFirst(c.size, c.minimum, c.frame, c.available);
            QVERIFY2(place.size == c.expectedSize, c.name);
            QVERIFY2(place.minimum == c.expectedMinimum, c.name);
            QVERIFY2(place.topLeft == c.expectedTopLeft, c.name);
            QVERIFY2(c.available.contains(QRect(place.topLeft, place.size.grownBy(c.frame))), c.name);
        }
    }
};

QTEST_MAIN(ScreenTest)
#include "screen_test.moc"
