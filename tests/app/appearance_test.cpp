// How the window reads on palettes and at sizes other than the developer's: contrast, and texts that fit.
#include "windowtest.h"

#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>

namespace {

// WCAG 2 relative luminance and contrast ratio, written from the definition.
double Luminance(const QColor& colour)
{
    const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette FilledPalette(const QColor& window, const QColor& text)
{
    QPalette palette(text, window);
    palette.setColor(QPalette::Base, window.darker(110));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    return palette;
}

// The application's palette for one test, put back after it.
class PaletteForTest
{
public:
    explicit PaletteForTest(const QPalette& palette) : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteForTest() { QApplication::setPalette(m_before); }
    PaletteForTest(const PaletteForTest&) = delete;
    PaletteForTest& operator=(const PaletteForTest&) = delete;

private:
    QPalette m_before;
};

} // namespace

class AppearanceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void capacityWarningReadsOnLightAndDarkPalettes_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("Fusion light") << QApplication::style()->standardPalette();
        QTest::newRow("dark") << FilledPalette(QColor(0x35, 0x35, 0x35), Qt::white);
        QTest::newRow("black") << FilledPalette(Qt::black, QColor(0xDD, 0xDD, 0xDD));
        // Between the two: neither red reads on it as it is.
        QTest::newRow("mid grey") << FilledPalette(QColor(0x76, 0x76, 0x76), Qt::black);
        QTest::newRow("dark blue") << FilledPalette(QColor(0x10, 0x18, 0x40), QColor(0xE0, 0xE0, 0xFF));
    }
    void capacityWarningReadsOnLightAndDarkPalettes()
    {
        QFETCH(QPalette, palette);
        const PaletteForTest applied(palette);
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        auto* line = Child<QLabel>(&window, "CapacityLabel");
        const QColor background = line->parentWidget()->palette().color(QPalette::Window);
        QCOMPARE(background, palette.color(QPalette::Window));

        // Text that is no cipher text makes the line a warning without any picture.
        Child<QCheckBox>(&window, "UseEncryptedTextCheckBox")->setChecked(true);
        Child<QPlainTextEdit>(&window, "EncryptedText")->setPlainText(QStringLiteral("not cipher text"));
        QVERIFY(line->property("warning").toBool());
        const QColor warning = line->palette().color(QPalette::WindowText);
        QVERIFY2(Contrast(warning, background) >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                                                      .arg(warning.name(), background.name())
                                                                      .arg(Contrast(warning, background), 0, 'f', 2)));
        // Still a warning colour, not the ordinary text's.
        QVERIFY(warning != palette.color(QPalette::WindowText));
        QVERIFY2(warning.red() > warning.blue() && warning.red() >= warning.green(), qPrintable(warning.name()));

        Child<QCheckBox>(&window, "UseEncryptedTextCheckBox")->setChecked(false);
        QVERIFY(!line->property("warning").toBool());
        QCOMPARE(line->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
    }
};

QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
