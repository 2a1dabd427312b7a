// How the window reads on palettes and at sizes other than the developer's: contrast, and texts that fit.
#include "windowtest.h"

#include "app/translations.h"
#include "imageio/imageio.h"
#include "support/noisepicture.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolButton>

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

// The window's translation for one test, put back after it.
class LanguageForTest
{
public:
    explicit LanguageForTest(const QLocale& locale)
    {
        m_loaded = locale.language() == QLocale::English || LoadTranslations(locale);
        QLocale::setDefault(locale);
    }
    ~LanguageForTest()
    {
        UnloadTranslations();
        QLocale::setDefault(m_before);
    }
    LanguageForTest(const LanguageForTest&) = delete;
    LanguageForTest& operator=(const LanguageForTest&) = delete;
    bool loaded() const { return m_loaded; }

private:
    QLocale m_before;
    bool m_loaded = false;
};

// Qt's own widgets inside ours keep their own texts.
bool InsideQtWidget(const QWidget* widget)
{
    return widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"));
}

// A shown text is whole, or cut short with an ellipsis and whole in the tool tip.
QString CutText(QWidget* widget, bool heights)
{
    QString text;
    bool wraps = false;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
        text = label->text();
        wraps = label->wordWrap();
    }
    if (text.isEmpty())
        return {};
    const QSize hint = widget->sizeHint();
    const bool fits = wraps ? widget->heightForWidth(widget->width()) <= widget->height()
                            : hint.width() <= widget->width() && (!heights || hint.height() <= widget->height());
    if (fits)
        return {};
    if (text.contains(QChar(0x2026)) && !widget->toolTip().isEmpty() && widget->toolTip() != text)
        return {};
    return QStringLiteral("%1 \"%2\" is %3x%4, needs %5x%6")
        .arg(widget->objectName(), text)
        .arg(widget->width())
        .arg(widget->height())
        .arg(hint.width())
        .arg(wraps ? widget->heightForWidth(widget->width()) : hint.height());
}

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

    // Every page at the size the window opens with, and at its smallest height, in both languages.
    void everyTextFitsOrIsElidedWithTheWholeTextInItsToolTip_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QSize>("size");
        // At the smallest height the rows of a page share what there is; only the widths and the calendar count.
        QTest::addColumn<bool>("heights");
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        const QLocale german(QLocale::German, QLocale::Germany);
        QTest::newRow("English, default size") << english << QSize(600, 514) << true;
        QTest::newRow("German, default size") << german << QSize(600, 514) << true;
        QTest::newRow("English, 600x400") << english << QSize(600, 400) << false;
        QTest::newRow("German, 600x400") << german << QSize(600, 400) << false;
    }
    void everyTextFitsOrIsElidedWithTheWholeTextInItsToolTip()
    {
        QFETCH(QLocale, locale);
        QFETCH(QSize, size);
        QFETCH(bool, heights);
        const LanguageForTest language(locale);
        QVERIFY(language.loaded());
        QTemporaryDir dir;
        const QString picture =
            dir.filePath(QStringLiteral("a picture with a rather long name for the status bar.png"));
        QVERIFY(SavePicture(NoisePicture(64, 48, 9), picture, ImageFormat::Png).ok);

        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        window.resize(size);
        ShowAndActivate(&window);
        QCOMPARE(window.size(), size);
        dialogs.nextFileName = picture;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();

        QStringList cut;
        const auto check = [&cut, heights](QWidget* page) {
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (widget->isVisible() && !InsideQtWidget(widget))
                    if (const QString why = CutText(widget, heights); !why.isEmpty())
                        cut << why;
            }
        };
        auto* main = Child<QTabWidget>(&window, "MainNotebook");
        for (int i = 0; i < main->count(); ++i) {
            main->setCurrentIndex(i);
            QCoreApplication::processEvents();
            check(main->currentWidget());
            for (QTabWidget* inner : main->currentWidget()->findChildren<QTabWidget*>()) {
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    QCoreApplication::processEvents();
                    check(inner->currentWidget());
                }
            }
        }
        // The calendar's six rows of days.
        auto* calendar = Child<QCalendarWidget>(&window, "Calendar");
        if (calendar->height() < calendar->minimumSizeHint().height())
            cut << QStringLiteral("Calendar is %1 high, needs %2")
                       .arg(calendar->height())
                       .arg(calendar->minimumSizeHint().height());
        // The status bar draws its message on one line and cuts it at the edge; the whole of it is its tool tip.
        auto* status = Child<QStatusBar>(&window, "StatusBar");
        const QString message = status->currentMessage();
        QVERIFY(!message.isEmpty());
        if (status->fontMetrics().horizontalAdvance(message) > status->contentsRect().width() &&
            status->toolTip() != message)
            cut << QStringLiteral("status bar: \"%1\"").arg(message);
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
