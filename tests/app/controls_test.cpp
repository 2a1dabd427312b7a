// Where the controls stay and how the keyboard reaches them: the Method page's columns, the Tab order of the
// Password and Method pages, and Tab in the About memo.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Where each control of the Method page sits in the window.
QList<QRect> MethodPageGeometry(TVelbrantMainForm& window)
{
    QList<QRect> places;
    // A control counts only while it is visible, so the window has to be shown with the Method
    // page in front. Labels are left out because the capacity line is one and may change its size.
    // Mapping to the window makes a shift of any container in between show up as well.
    for (QWidget* widget : Child<QWidget>(&window, "SteganoSheet")->findChildren<QWidget*>()) {
        if (widget->isVisible() && !qobject_cast<QLabel*>(widget))
            places << QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    }
    return places;
}

// Returns the widget that has the focus after the key. The key goes to the widget that has it now,
// so the window must be active and something in it focused; the tests see to that with
// ShowAndActivate and setFocus.
QWidget* PressTab()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
}

} // namespace

class ControlsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Done after test mode is on, so that a value left by an earlier run does not carry over
        // into this one.
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
    }

    // The capacity line changes with every key typed; the buttons beside it must not move under the mouse.
    void theMethodPageControlsStayPutAsTheCapacityLineChanges()
    {
        const QString photo = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(SavePicture(NoisePicture(400, 300, 3), photo, ImageFormat::Png).ok);
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        window.resize(900, 600);
        ShowAndActivate(&window);
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet"));
        Child<QTabWidget>(&window, "SteganographyPageControl")
            ->setCurrentWidget(Child<QWidget>(&window, "SteganoSheet"));
        QCoreApplication::processEvents();
        const QList<QRect> first = MethodPageGeometry(window);
        // Two empty lists would be equal, so the comparison means something only when enough
        // controls were found.
        QVERIFY(first.size() >= 10);

        auto* line = Child<QLabel>(&window, "CapacityLabel");
        auto* text = Child<QPlainTextEdit>(&window, "OpenText");
        QStringList shown{line->text()};
        // The events are processed first so that a pending layout is carried out before the places
        // are measured. The text of the line is kept to show later that it really changed.
        const auto check = [&](const char* step) {
            QCoreApplication::processEvents();
            shown << line->text();
            QVERIFY2(MethodPageGeometry(window) == first, step);
        };
        dialogs.nextFileName = photo;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
        // The page is chosen again after loading, since the controls of a page that is not in
        // front would be missing from the list.
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet"));
        Child<QTabWidget>(&window, "SteganographyPageControl")
            ->setCurrentWidget(Child<QWidget>(&window, "SteganoSheet"));
        check("a picture loaded");
        text->setPlainText(QStringLiteral("a few words"));
        check("a short message");
        text->setPlainText(QString(70000, QLatin1Char('x')));
        check("a message too big");
        Child<QCheckBox>(&window, "UseEncryptedTextCheckBox")->setChecked(true);
        check("no encrypted text");
        shown.removeDuplicates();
        // Five texts were noted, one at the start and four by check. At least four must differ, or
        // the controls stayed put merely because the line did.
        QVERIFY2(shown.size() >= 4, qPrintable(shown.join(QLatin1Char('|'))));
    }

    // On each diary page Tab runs from the common phrase through the page's boxes before the password fields.
    void theDiaryBoxesComeBeforeThePasswordFields()
    {
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);
        auto* notebook = Child<QTabWidget>(&window, "PasswordNotebook");
        auto* phrase = Child<QLineEdit>(&window, "CommonPhrase");
        auto* password = Child<QLineEdit>(&window, "PasswdEdit");
        for (int page = 0; page < notebook->count(); ++page) {
            notebook->setCurrentIndex(page);
            phrase->setFocus();
            QList<QWidget*> order;
            // Walks the whole ring of Tab stops until it is back at the phrase. The limit of 200
            // ends the loop if the focus never gets back there.
            for (QWidget* at = PressTab(); at && at != phrase && order.size() < 200; at = PressTab())
                order << at;
            const qsizetype passwordAt = order.indexOf(password);
            QVERIFY2(passwordAt >= 0, qPrintable(notebook->tabText(page)));
            int boxes = 0;
            for (QWidget* box : notebook->currentWidget()->findChildren<QWidget*>()) {
                // Passes over what Tab cannot land on: hidden or disabled widgets, those without
                // Tab focus, and those that hand their focus to another widget. Of the rest, only
                // the buttons, check boxes among them, count as boxes.
                if (!box->isVisible() || !(box->focusPolicy() & Qt::TabFocus) || !box->isEnabled() ||
                    box->focusProxy() || !qobject_cast<QAbstractButton*>(box))
                    continue;
                ++boxes;
                const qsizetype at = order.indexOf(box);
                // indexOf gives -1 for a box that Tab did not reach, which would pass as smaller
                // than passwordAt, so that case is tested by itself.
                QVERIFY2(at >= 0 && at < passwordAt,
                         qPrintable(notebook->tabText(page) + QStringLiteral(": ") + box->objectName()));
            }
            // Without this a page whose boxes were all passed over would succeed with nothing
            // checked.
            QVERIFY2(boxes >= 5, qPrintable(notebook->tabText(page)));
        }
    }

    void theFirstTabOnTheMethodPageLandsOnTheSelectedMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("Random X") << QStringLiteral("SteganoAlgorithmRandomX");
        QTest::newRow("Naive") << QStringLiteral("SteganoAlgorithmNaive");
    }
    void theFirstTabOnTheMethodPageLandsOnTheSelectedMethod()
    {
        QFETCH(QString, method);
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet"));
        auto* pages = Child<QTabWidget>(&window, "SteganographyPageControl");
        pages->setCurrentWidget(Child<QWidget>(&window, "SteganoSheet"));
        Child<QRadioButton>(&window, method.toLatin1().constData())->click();
        // Puts the focus on the tabs right above the page, so that the next Tab is the first one
        // to enter it.
        pages->tabBar()->setFocus();
        QCOMPARE(PressTab()->objectName(), method);
        // The arrow keys go on choosing within the group.
        QTest::keyClick(QApplication::focusWidget(),
                        method == QLatin1String("SteganoAlgorithmNaive") ? Qt::Key_Down : Qt::Key_Up);
        QVERIFY(QApplication::focusWidget()->objectName() != method);
        QVERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget())->isChecked());
    }

    void tabInTheAboutMemoMovesOn()
    {
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        ShowAndActivate(&window);
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "AboutSheet"));
        auto* memo = Child<QPlainTextEdit>(&window, "AboutMemo");
        // A Tab taken as typing would put a tab character into the memo, and the comparison at the
        // end would show it.
        const QString text = memo->toPlainText();
        memo->setFocus();
        QVERIFY(PressTab() != memo);
        QCOMPARE(memo->toPlainText(), text);
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
