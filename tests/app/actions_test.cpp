// What the window enables in each state: only the choice of Naive disables anything (Use password), whether or not
// a picture is loaded, a message inserted and unsaved, or a command busy.
#include "support/noisepicture.h"
#include "windowtest.h"

#include "imageio/imageio.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace {

// The window's named controls that are disabled; a tab bar's scroll arrows are Qt's own.
QStringList DisabledControls(QWidget* window)
{
    QStringList disabled;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // isEnabled is also false under a disabled parent, so disabling a group lists every named
        // widget inside it. Unnamed widgets are left out because the result could not tell them
        // apart.
        if (!widget->objectName().isEmpty() && !qobject_cast<QTabBar*>(widget->parentWidget()) && !widget->isEnabled())
            disabled << widget->objectName();
    }
    // Sorted so that comparing with an expected list does not depend on the order of the window's
    // children.
    disabled.sort();
    return disabled;
}

} // namespace

class ActionsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        ConfigureImageReaders();
        m_photo = m_dir.filePath(QStringLiteral("photo.png"));
        // A failure here keeps Qt Test from running the test functions, which load this file.
        QVERIFY(SavePicture(NoisePicture(64, 48, 7), m_photo, ImageFormat::Png).ok);
    }

    // Each row gets a window of its own, so no state carries over. The method is chosen first,
    // then reach acts on the window, and the unsaved flag is checked before the disabled names.
    void whatIsEnabledFollowsTheState()
    {
        struct Case
        {
            const char* state;
            const char* method;
            // Brings a fresh window with the method chosen into the state.
            std::function<void(TVelbrantMainForm&, DialogRecorder&)> reach;
            // What HasUnsavedWork must return after reach; for Insert and wipe it shows that the
            // click took effect.
            bool unsaved;
        };
        const auto load = [this](TVelbrantMainForm& window, DialogRecorder& dialogs) {
            dialogs.nextFileName = m_photo;
            Child<QAbstractButton>(&window, "OpenFileNameBrowse")->click();
            // In a lambda QVERIFY returns from the lambda only: the failure is recorded, but the
            // row's later steps still run.
            QVERIFY(!window.OpenImagePicture().IsEmpty());
        };
        const auto insert = [load](TVelbrantMainForm& window, DialogRecorder& dialogs) {
            load(window, dialogs);
            Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("meadow"));
            Child<QAbstractButton>(&window, "SteganoInsert")->click();
        };
        const auto wipe = [load](TVelbrantMainForm& window, DialogRecorder& dialogs) {
            load(window, dialogs);
            Child<QAbstractButton>(&window, "ClearToZero")->click();
        };
        const Case cases[] = {
            {"no picture", "SteganoAlgorithmRandomX", [](TVelbrantMainForm&, DialogRecorder&) {}, false},
            {"no picture", "SteganoAlgorithmNaive", [](TVelbrantMainForm&, DialogRecorder&) {}, false},
            {"no picture", "SteganoAlgorithmAdaptive", [](TVelbrantMainForm&, DialogRecorder&) {}, false},
            {"picture loaded", "SteganoAlgorithmRandomX", load, false},
            {"picture loaded", "SteganoAlgorithmNaive", load, false},
            {"after Insert, unsaved", "SteganoAlgorithmRandomX", insert, true},
            {"after Insert, unsaved", "SteganoAlgorithmNaive", insert, true},
            {"after a wipe, unsaved", "SteganoAlgorithmNaive", wipe, true},
        };
        for (const Case& c : cases) {
            const QByteArray where = QByteArray(c.state) + " with " + c.method;
            TVelbrantMainForm window;
            // Declared after the window it points to, so it is destroyed first.
            DialogRecorder dialogs(&window);
            Child<QRadioButton>(&window, c.method)->click();
            c.reach(window, dialogs);
            QVERIFY2(window.HasUnsavedWork() == c.unsaved, where.constData());
            // The string_view compares characters; two plain const char pointers would be compared
            // by address.
            const QStringList expected = c.method == std::string_view("SteganoAlgorithmNaive")
                                             ? QStringList{QStringLiteral("UsePasswordCheckBox")}
                                             : QStringList{};
            QVERIFY2(DisabledControls(&window) == expected,
                     (where + ": " + DisabledControls(&window).join(QLatin1Char(' ')).toUtf8()).constData());
        }
    }

    // While a save works the busy cursor, not disabled controls, keeps the user out; afterwards Naive's choice
    // still holds.
    void aBusySaveDisablesNothingMore()
    {
        // The figure is static and outlives this test, so it is put back below. No QVERIFY stands
        // in between, as its early return would skip that.
        const std::size_t savedFigure = TVelbrantMainForm::SavePixelsIn100Ms;
        // At one pixel per 100 ms the 64 x 48 photo, 3072 pixels, counts as about 307 seconds of
        // saving, so the wait cursor is expected.
        TVelbrantMainForm::SavePixelsIn100Ms = 1;
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        Child<QRadioButton>(&window, "SteganoAlgorithmNaive")->click();
        dialogs.nextFileName = m_photo;
        Child<QAbstractButton>(&window, "OpenFileNameBrowse")->click();
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("meadow"));
        Child<QAbstractButton>(&window, "SteganoInsert")->click();

        // Empty means the hook never ran; an empty list would mean it ran and found nothing
        // disabled.
        std::optional<QStringList> disabledWhileBusy;
        bool busy = false;
        // Looks at the window from inside the save, the one moment it is busy, then does the real
        // save so that the window can finish as usual.
        DialogHooks::savePicture = [&](const Picture& picture, const QString& path, ImageFormat format,
                                       const SaveCheck& check) {
            // overrideCursor is null when no cursor is set, so it is tested before its shape is
            // read.
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            disabledWhileBusy = DisabledControls(&window);
            return SavePicture(picture, path, format, ExistingFile::Replace, check);
        };
        dialogs.nextFileName = m_dir.filePath(QStringLiteral("saved.png"));
        Child<QAbstractButton>(&window, "ImageSaveAs")->click();
        // The hook refers to this function's locals and must not outlast them.
        DialogHooks::savePicture = nullptr;
        TVelbrantMainForm::SavePixelsIn100Ms = savedFigure;

        QVERIFY(busy);
        // Checked before the optional is dereferenced below.
        QVERIFY(disabledWhileBusy.has_value());
        QCOMPARE(*disabledWhileBusy, QStringList{QStringLiteral("UsePasswordCheckBox")});
        // The real save went through, so the inserted message no longer counts as unsaved.
        QVERIFY(!window.HasUnsavedWork());
        QCOMPARE(DisabledControls(&window), QStringList{QStringLiteral("UsePasswordCheckBox")});
    }
};

QTEST_MAIN(ActionsTest)
#include "actions_test.moc"
