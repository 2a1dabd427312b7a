// The diary password pages and the Settings page, driven through the real window.
#include "windowtest.h"

#include "password/diary.h"
#include "password/localeseparators.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

StateLines Lines(const QStringList& lines)
{
    StateLines out;
    for (const QString& line : lines)
        out.push_back(line.toStdString());
    return out;
}

// The password the headless model gives for the same state file, loaded into a freshly started model.
QString ModelPassword(const StateLines& state)
{
    DiaryModel model;
    model.startUp(CurrentDayNumber());
    model.loadState(state, LocaleDecimalSeparator());
    return QString::fromStdString(model.password(LocaleDateSeparator()).password);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray StateBytes(const QStringList& lines)
{
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QCheckBox* Box(QWidget* window, const char* name)
{
    return Child<QCheckBox>(window, name);
}

} // namespace

class DiaryWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Loads a state file through the Load state button, with the dialog answering the file's name.
    static void loadThroughButton(TVelbrantMainForm& window, DialogRecorder& dialogs, const QString& file)
    {
        dialogs.nextFileName = file;
        Child<QPushButton>(&window, "LoadStateButton")->click();
    }

private slots:
    void startUpShowsPagesAndComputesNothing()
    {
        DialogRecorder dialogs;
        TVelbrantMainForm window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Velbrant"));
        QCOMPARE(Child<QLabel>(&window, "VelbrantAboutLabel")->text(),
                 QStringLiteral("Velbrant Reva steganography program"));

        auto* main = Child<QTabWidget>(&window, "MainNotebook");
        QStringList mainTabs;
        for (int i = 0; i < main->count(); ++i)
            mainTabs << main->tabText(i);
        QCOMPARE(mainTabs, (QStringList{"&Password", "&Open text", "E&ncryption", "&Steganography", "&About"}));
        QCOMPARE(main->currentWidget()->objectName(), QStringLiteral("PasswordSheet"));

        auto* inner = Child<QTabWidget>(&window, "PasswordNotebook");
        QStringList innerTabs;
        for (int i = 0; i < inner->count(); ++i)
            innerTabs << inner->tabText(i);
        QCOMPARE(innerTabs, (QStringList{"&Well being", "Weathe&r", "Park/&Forest", "&Calendar", "&Garden", "N&ews",
                                         "Se&ttings"}));
        QCOMPARE(inner->currentWidget()->objectName(), QStringLiteral("WellBeingSheet"));
        QCOMPARE(Child<QTabWidget>(&window, "SteganographyPageControl")->currentWidget()->objectName(),
                 QStringLiteral("SteganoSheet"));

        // No password and no checksum until the first change.
        QVERIFY(Child<QLineEdit>(&window, "PasswdEdit")->text().isEmpty());
        QVERIFY(Child<QLineEdit>(&window, "PasswdHexEdit")->text().isEmpty());
        for (int k = 1; k <= 6; ++k) {
            auto* edit = Child<QLineEdit>(&window, QStringLiteral("Checksum%1").arg(k).toLatin1().constData());
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
            QVERIFY(edit->isReadOnly());
            QVERIFY(edit->alignment() & Qt::AlignRight);
            QVERIFY(!(edit->focusPolicy() & Qt::TabFocus));
            QVERIFY(!edit->toolTip().isEmpty());
        }
        QCOMPARE(Child<QLineEdit>(&window, "Checksum2")->toolTip(), QStringLiteral("Verify temperature separately"));
        QCOMPARE(Child<QLineEdit>(&window, "Checksum6")->toolTip(), QStringLiteral("Verify \"how many\" separately."));

        QCOMPARE(Child<QLineEdit>(&window, "CommonPhrase")->text(), QStringLiteral("velbrant"));
        QCOMPARE(Child<QSpinBox>(&window, "Temperature")->text(), QStringLiteral("21"));
        QCOMPARE(Child<QSpinBox>(&window, "HowMany")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLabel>(&window, "TempScale")->text(), QStringLiteral("\u00B0C"));
        QVERIFY(Child<QPlainTextEdit>(&window, "CodesMemo")->isReadOnly());
        QCOMPARE(Child<QCalendarWidget>(&window, "Calendar")->selectedDate(), QDate::currentDate());
        QVERIFY(dialogs.entries.isEmpty());

        QFile about(QStringLiteral(VELBRANT_TEST_DATA "/../../data/about.txt"));
        QVERIFY(about.open(QIODevice::ReadOnly));
        QCOMPARE(Child<QPlainTextEdit>(&window, "AboutMemo")->toPlainText(), QString::fromUtf8(about.readAll()));
        QVERIFY(!Child<QPlainTextEdit>(&window, "AboutMemo")->isReadOnly());
        QCOMPARE(Child<QLabel>(&window, "VelbrantImage")->pixmap().size(), QSize(64, 64));
    }

    void itemsSitOnTheirPagesWithTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("first") << "FeelFine"
                               << "WellBeingSheet"
                               << "I feel fine";
        QTest::newRow("apostrophe") << "CouldntSleep"
                                    << "WellBeingSheet"
                                    << "couldn't sleep";
        QTest::newRow("weather") << "Fahrenheit"
                                 << "WeatherSheet"
                                 << "Fahrenheit";
        QTest::newRow("park") << "SeenVelbrant"
                              << "ParkSheet"
                              << "have seen a velbrant";
        QTest::newRow("calendar") << "UseCalendar"
                                  << "CalendarSheet"
                                  << "use calendar";
        QTest::newRow("garden") << "PruningScissors"
                                << "GardenSheet"
                                << "pruning scissors";
        QTest::newRow("last") << "Charity"
                              << "NewsSheet"
                              << "charity";
    }
    void itemsSitOnTheirPagesWithTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        TVelbrantMainForm window;
        auto* box = Child<QCheckBox>(&window, name.toLatin1().constData());
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->parentWidget()->objectName(), page);
        // the items, four covert planes, three options
        QCOMPARE(window.findChildren<QCheckBox*>().size(), 110 + 7);
    }

    void tickingSetsChecksumAndPassword_data()
    {
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("checksum");
        QTest::newRow("FeelFine") << QStringList{"FeelFine"} << "1";
        QTest::newRow("Terrific") << QStringList{"Terrific"} << "2";
        QTest::newRow("both") << QStringList{"FeelFine", "Terrific"} << "3";
        QTest::newRow("Jogging") << QStringList{"Jogging"} << "128";
        QTest::newRow("Hungry out of table order")
            << QStringList{"Dizziness", "Hungry"} << QString::number(131072 + 64);
    }
    void tickingSetsChecksumAndPassword()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QString, checksum);
        TVelbrantMainForm window;
        ShowAndActivate(&window);
        QStringList state{"[PasswordState]"};
        for (const QString& name : ticked) {
            auto* box = Box(&window, name.toLatin1().constData());
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(box->isChecked());
            state << "_" + name + "=1";
        }
        QCOMPARE(Child<QLineEdit>(&window, "Checksum1")->text(), checksum);
        const QString password = Child<QLineEdit>(&window, "PasswdEdit")->text();
        QCOMPARE(password.size(), 32);
        QCOMPARE(password, ModelPassword(Lines(state)));
        const QString hex = Child<QLineEdit>(&window, "PasswdHexEdit")->text();
        QCOMPARE(hex.size(), 64);
        QCOMPARE(hex, hex.toUpper());

        // Unticking gives back the start's password, and the page's checksum falls to 0.
        for (const QString& name : ticked)
            Box(&window, name.toLatin1().constData())->click();
        QCOMPARE(Child<QLineEdit>(&window, "Checksum1")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(), ModelPassword(Lines({"[PasswordState]"})));
    }

    void checksumIsThatOfTheActivePage()
    {
        TVelbrantMainForm window;
        auto* notebook = Child<QTabWidget>(&window, "PasswordNotebook");
        auto* checksum1 = Child<QLineEdit>(&window, "Checksum1");
        auto* checksum2 = Child<QLineEdit>(&window, "Checksum2");

        notebook->setCurrentIndex(1); // Weather
        Box(&window, "Sunshine")->click();
        QCOMPARE(checksum2->text(), QStringLiteral("1"));
        // A Well being box changed while Weather is shown: Weather's sum is shown again, Well being's is not.
        Box(&window, "Terrific")->setChecked(true);
        QCOMPARE(checksum2->text(), QStringLiteral("1"));
        QVERIFY(checksum1->text().isEmpty());

        Box(&window, "Fahrenheit")->click();
        QCOMPARE(checksum2->text(), QString::number(262144 + 1));
        Child<QSpinBox>(&window, "Temperature")->setValue(80);
        QCOMPARE(checksum2->text(), QString::number(262144 + 1));

        notebook->setCurrentIndex(0);
        Box(&window, "FeelFine")->click();
        QCOMPARE(checksum1->text(), QStringLiteral("3"));

        notebook->setCurrentIndex(3); // Calendar
        Box(&window, "UseCalendar")->click();
        QCOMPARE(Child<QLineEdit>(&window, "Checksum4")->text(), QStringLiteral("2"));
        const QString before = Child<QLineEdit>(&window, "PasswdEdit")->text();
        auto* calendar = Child<QCalendarWidget>(&window, "Calendar");
        calendar->setSelectedDate(calendar->selectedDate().addDays(1));
        QCOMPARE(Child<QLineEdit>(&window, "Checksum4")->text(), QStringLiteral("2"));
        QVERIFY(Child<QLineEdit>(&window, "PasswdEdit")->text() != before);
    }

    void fahrenheitSwitchesScaleAndRange_data()
    {
        QTest::addColumn<int>("celsius");
        QTest::addColumn<int>("fahrenheit");
        QTest::addColumn<int>("celsiusAgain");
        QTest::newRow("21 C") << 21 << 70 << 21;
        QTest::newRow("100 C limited to 158 F") << 100 << 158 << 70;
        QTest::newRow("-100 C limited to -94 F") << -100 << -94 << -70;
        QTest::newRow("0 C") << 0 << 32 << 0;
    }
    void fahrenheitSwitchesScaleAndRange()
    {
        QFETCH(int, celsius);
        QFETCH(int, fahrenheit);
        QFETCH(int, celsiusAgain);
        TVelbrantMainForm window;
        auto* temperature = Child<QSpinBox>(&window, "Temperature");
        auto* scale = Child<QLabel>(&window, "TempScale");
        auto* box = Box(&window, "Fahrenheit");
        temperature->setValue(celsius);
        QCOMPARE(temperature->value(), celsius);

        box->click();
        QCOMPARE(scale->text(), QStringLiteral("\u00B0F"));
        QCOMPARE(temperature->value(), fahrenheit);
        QCOMPARE(temperature->minimum(), -94);
        QCOMPARE(temperature->maximum(), 158);
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(),
                 ModelPassword(
                     Lines({"[PasswordState]", "_Fahrenheit=1", QStringLiteral("_Temperature=%1").arg(fahrenheit)})));

        box->click();
        QCOMPARE(scale->text(), QStringLiteral("\u00B0C"));
        QCOMPARE(temperature->value(), celsiusAgain);
        QCOMPARE(temperature->minimum(), -70);
        QCOMPARE(temperature->maximum(), 70);
    }

    void fahrenheitRoundTripCanMoveOneDegree()
    {
        TVelbrantMainForm window;
        auto* temperature = Child<QSpinBox>(&window, "Temperature");
        auto* box = Box(&window, "Fahrenheit");
        box->click();
        temperature->setValue(71);
        box->click();
        QCOMPARE(temperature->value(), 22);
        box->click();
        QCOMPARE(temperature->value(), 72);
    }

    void typedTemperatureEntersThePasswordAsTyped()
    {
        TVelbrantMainForm window;
        ShowAndActivate(&window);
        auto* temperature = Child<QSpinBox>(&window, "Temperature");
        temperature->setFocus();
        temperature->selectAll();
        QTest::keyClicks(temperature, QStringLiteral("-"));
        // Only the sign so far: the text as shown takes part, a number or not.
        QCOMPARE(temperature->text(), QStringLiteral("-"));
        DiaryValues diary;
        diary.temperatureText = "-";
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(),
                 QString::fromStdString(CalculatePassword(diary, window.StateText(), LocaleDateSeparator()).password));
        QTest::keyClicks(temperature, QStringLiteral("5"));
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(),
                 ModelPassword(Lines({"[PasswordState]", "_Temperature=-5"})));
    }

    // The spin edit keeps "007" as typed once it has taken the value 7: so does the password, when a later tick
    // recalculates it, and the state text.
    void typedNumberKeepsItsTextThroughLaterChanges()
    {
        TVelbrantMainForm window;
        ShowAndActivate(&window);
        auto* howMany = Child<QSpinBox>(&window, "HowMany");
        howMany->setFocus();
        howMany->selectAll();
        QTest::keyClicks(howMany, QStringLiteral("007"));
        QCOMPARE(howMany->text(), QStringLiteral("007"));
        QCOMPARE(howMany->value(), 7);
        Box(&window, "Rainbow")->click();
        DiaryValues diary;
        diary.howManyText = "007";
        diary.ticked[static_cast<std::size_t>(FindPasswordItem("Rainbow"))] = true;
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(),
                 QString::fromStdString(CalculatePassword(diary, window.StateText(), LocaleDateSeparator()).password));
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        QCOMPARE(QString::fromStdString(LookupStateValue(window.StateText(), "_HowMany")), QStringLiteral("007"));
    }

    void settingsPageShowsTheStateText()
    {
        TVelbrantMainForm window;
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        const QStringList lines = Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.mid(0, 7),
                 (QStringList{"[PasswordState]", "_Temperature=21", "_HowMany=0", "CommonPhrase=velbrant", "[Misc]",
                              "ProgramCaption=Velbrant", "[PasswordCodes]"}));
        const QStringList codes = lines.mid(7, 110);
        QCOMPARE(codes.size(), 110);
        QVERIFY(codes.first().startsWith(QLatin1String("FeelFine=")));
        QVERIFY(codes.last().startsWith(QLatin1String("Charity=")));
        for (const QString& line : codes)
            QCOMPARE(line.size() - line.indexOf(QLatin1Char('=')) - 1, 13);
        QVERIFY(lines.mid(117).join(QString()).isEmpty());

        // Ticking UseCalendar brings the day number in at the next build, unticking takes it out.
        Box(&window, "UseCalendar")->setChecked(true);
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(3);
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        QString memo = Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText();
        QVERIFY(memo.contains(QLatin1String("\n_UseCalendar=1\n")));
        QVERIFY(memo.contains(QLatin1String("\nCalendar=")));
        Box(&window, "UseCalendar")->setChecked(false);
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(0);
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        memo = Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText();
        QVERIFY(!memo.contains(QLatin1String("\nCalendar=")));
    }

    void defaultStateOnSettingsPageChangesNoChecksum()
    {
        TVelbrantMainForm window;
        Box(&window, "FeelFine")->click();
        Box(&window, "Jogging")->click();
        Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("other"));
        window.SetProgramCaption(QStringLiteral("Changed"));
        Child<QSpinBox>(&window, "Temperature")->setValue(30);
        Child<QSpinBox>(&window, "HowMany")->setValue(4);
        QCOMPARE(Child<QLineEdit>(&window, "Checksum1")->text(), QStringLiteral("129"));

        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        Child<QPushButton>(&window, "DefaultStateButton")->click();
        QVERIFY(!Box(&window, "FeelFine")->isChecked());
        QVERIFY(!Box(&window, "Jogging")->isChecked());
        QCOMPARE(Child<QLineEdit>(&window, "Checksum1")->text(), QStringLiteral("129"));
        QCOMPARE(Child<QLineEdit>(&window, "CommonPhrase")->text(), QStringLiteral("velbrant"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Velbrant"));
        QCOMPARE(Child<QSpinBox>(&window, "Temperature")->value(), 30);
        QCOMPARE(Child<QSpinBox>(&window, "HowMany")->value(), 4);
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(),
                 ModelPassword(Lines({"[PasswordState]", "_Temperature=30", "_HowMany=4"})));
        QVERIFY(
            Child<QPlainTextEdit>(&window, "CodesMemo")
                ->toPlainText()
                .startsWith(QLatin1String("[PasswordState]\n_Temperature=30\n_HowMany=4\nCommonPhrase=velbrant\n")));
    }

    void badCalendarValueIsReportedAndKeepsTheTicks()
    {
        TVelbrantMainForm window;
        DialogRecorder dialogs;
        const QString file = path("badcalendar.txt");
        QVERIFY(
            WriteFile(file, StateBytes({"[PasswordState]", "_FeelFine=1", "_UseCalendar=1", "Calendar=soon",
                                        "_Temperature=30", "CommonPhrase=other", "[Misc]", "ProgramCaption=Other"})));
        loadThroughButton(window, dialogs, file);
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.entries[0].kind, MessageKind::Critical);
        QVERIFY2(dialogs.entries[0].text.contains(QLatin1String("'soon'")), qPrintable(dialogs.entries[0].text));
        QVERIFY(Box(&window, "FeelFine")->isChecked());
        QVERIFY(Box(&window, "UseCalendar")->isChecked());
        // Steps after the failing one did not run.
        QCOMPARE(Child<QSpinBox>(&window, "Temperature")->value(), 21);
        QCOMPARE(Child<QLineEdit>(&window, "CommonPhrase")->text(), QStringLiteral("velbrant"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Velbrant"));
    }

    void copyPuts32CharactersOnTheClipboard()
    {
        TVelbrantMainForm window;
        QGuiApplication::clipboard()->clear();
        Child<QPushButton>(&window, "CopyPasswordToClipboard")->click();
        auto* edit = Child<QLineEdit>(&window, "PasswdEdit");
        QCOMPARE(edit->text().size(), 32);
        QCOMPARE(edit->text(), ModelPassword(Lines({"[PasswordState]"})));
        QCOMPARE(edit->selectedText(), edit->text());
        QCOMPARE(QGuiApplication::clipboard()->text(), edit->text());
    }

    void passwordFieldsShowTheirStart()
    {
        TVelbrantMainForm window;
        auto* password = Child<QLineEdit>(&window, "PasswdEdit");
        auto* hex = Child<QLineEdit>(&window, "PasswdHexEdit");
        const auto showsStart = [&] { return password->cursorPosition() == 0 && hex->cursorPosition() == 0; };
        Box(&window, "Sunshine")->click();
        QVERIFY(showsStart());
        Child<QSpinBox>(&window, "HowMany")->setValue(3);
        QVERIFY(showsStart());
        Box(&window, "Fahrenheit")->click();
        QVERIFY(showsStart());
        Child<QPushButton>(&window, "CopyPasswordToClipboard")->click();
        QVERIFY(showsStart());
        QCOMPARE(password->selectedText(), password->text());
    }

    void saveThenLoadGivesTheSamePassword()
    {
        DialogRecorder dialogs;
        const QString file = path("diary.txt");
        QString password;
        StateLines saved;
        {
            TVelbrantMainForm window;
            for (const char* name : {"Terrific", "Rain", "Fox", "Birthday", "Soil", "Hero"})
                Box(&window, name)->click();
            Box(&window, "Fahrenheit")->click();
            Child<QSpinBox>(&window, "Temperature")->setValue(-3);
            Child<QSpinBox>(&window, "HowMany")->setValue(9999);
            Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("h\u00E9lt\u00E9r skelter"));
            window.SetProgramCaption(QStringLiteral("My diary"));
            password = Child<QLineEdit>(&window, "PasswdEdit")->text();

            dialogs.nextFileName = file;
            Child<QPushButton>(&window, "SaveStateButton")->click();
            QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join('|')));
            QCOMPARE(dialogs.requests.size(), 1);
            QCOMPARE(dialogs.requests[0].mode, FileDialogRequest::Mode::Save);
            QCOMPARE(dialogs.requests[0].filter, QStringLiteral("text files (*.txt)"));
            QCOMPARE(dialogs.requests[0].defaultSuffix, QStringLiteral("txt"));
            saved = window.StateText();
            QCOMPARE(Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText().toStdString(), JoinStateText(saved));
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll().toStdString(), JoinStateText(saved));
        struct stat info
        {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        TVelbrantMainForm fresh;
        loadThroughButton(fresh, dialogs, file);
        QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join('|')));
        QCOMPARE(dialogs.requests.last().mode, FileDialogRequest::Mode::Open);
        QCOMPARE(Child<QLineEdit>(&fresh, "PasswdEdit")->text(), password);
        QCOMPARE(fresh.windowTitle(), QStringLiteral("My diary"));
        QCOMPARE(Child<QSpinBox>(&fresh, "Temperature")->value(), -3);
        QCOMPARE(Child<QLabel>(&fresh, "TempScale")->text(), QStringLiteral("\u00B0F"));
        QCOMPARE(fresh.StateText(), saved);
        QCOMPARE(Child<QPlainTextEdit>(&fresh, "CodesMemo")->toPlainText().toStdString(), JoinStateText(saved));
    }

    void cancelledDialogsChangeNothing()
    {
        DialogRecorder dialogs;
        TVelbrantMainForm window;
        Box(&window, "Fox")->click();
        const StateLines before = window.StateText();
        dialogs.nextFileName.clear();
        Child<QPushButton>(&window, "LoadStateButton")->click();
        QVERIFY(Box(&window, "Fox")->isChecked());
        QCOMPARE(window.StateText(), before);
        Child<QPushButton>(&window, "SaveStateButton")->click();
        QCOMPARE(dialogs.requests.size(), 2);
        QVERIFY(dialogs.entries.isEmpty());
    }

    void saveIntoMissingFolderSaysSoAndWritesNothing()
    {
        DialogRecorder dialogs;
        TVelbrantMainForm window;
        const QString file = path("no/such/folder/state.txt");
        dialogs.nextFileName = file;
        Child<QPushButton>(&window, "SaveStateButton")->click();
        QCOMPARE(dialogs.entries.size(), 1);
        QVERIFY(dialogs.entries[0].text.contains(file));
        QVERIFY(!QFile::exists(file));
    }

    void unreadableStateFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: the file is not made
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.txt" << QByteArray() << "does not exist";
        QTest::newRow("folder") << "." << QByteArray() << "folder";
        QTest::newRow("too big") << "big.txt" << QByteArray((1 << 20) + 1, 'a') << "larger than 1 MiB";
        QTest::newRow("not text") << "picture.txt" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                  << "not UTF-8 text";
        QTest::newRow("no state") << "letter.txt" << QByteArray("Dear diary,\n_FeelFine=0\n") << "[PasswordState]";
    }
    void unreadableStateFilesChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString file = name == "." ? m_dir.path() : path(name);
        if (!content.isNull())
            QVERIFY(WriteFile(file, content));

        DialogRecorder dialogs;
        TVelbrantMainForm window;
        Box(&window, "Gossip")->click();
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        const StateLines before = window.StateText();
        const QString memo = Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText();
        const QString password = Child<QLineEdit>(&window, "PasswdEdit")->text();

        loadThroughButton(window, dialogs, file);
        QCOMPARE(dialogs.entries.size(), 1);
        QCOMPARE(dialogs.entries[0].kind, MessageKind::Information);
        QVERIFY2(dialogs.entries[0].text.contains(file), qPrintable(dialogs.entries[0].text));
        QVERIFY2(dialogs.entries[0].text.contains(reason), qPrintable(dialogs.entries[0].text));
        QVERIFY(Box(&window, "Gossip")->isChecked());
        QCOMPARE(window.StateText(), before);
        QCOMPARE(Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText(), memo);
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(), password);
    }

    void exportThenImportGivesTheSamePassword()
    {
        DialogRecorder dialogs;
        QString password;
        {
            TVelbrantMainForm window;
            Box(&window, "Deer")->click();
            Box(&window, "Tornado")->click();
            Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("exported"));
            password = Child<QLineEdit>(&window, "PasswdEdit")->text();
            Child<QPushButton>(&window, "ExportStateButton")->click();
            QCOMPARE(QGuiApplication::clipboard()->text().toStdString(), JoinStateText(window.StateText()));
        }
        TVelbrantMainForm fresh;
        Child<QPushButton>(&fresh, "ImportState")->click();
        QVERIFY(dialogs.entries.isEmpty());
        QCOMPARE(Child<QLineEdit>(&fresh, "PasswdEdit")->text(), password);
        QVERIFY(Box(&fresh, "Deer")->isChecked());
        QVERIFY(Child<QPlainTextEdit>(&fresh, "CodesMemo")->toPlainText().contains(QLatin1String("_Tornado=1")));
    }

    void importOfOtherClipboardTextChangesNothing_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::newRow("empty") << QString();
        QTest::newRow("prose") << QStringLiteral("meet me at noon\n_Deer=1\n");
        QTest::newRow("NUL") << QStringLiteral("[PasswordState]\n_Deer=1\n") + QChar(0);
    }
    void importOfOtherClipboardTextChangesNothing()
    {
        QFETCH(QString, clipboard);
        DialogRecorder dialogs;
        TVelbrantMainForm window;
        Box(&window, "Fox")->click();
        const StateLines before = window.StateText();
        QGuiApplication::clipboard()->setText(clipboard);
        Child<QPushButton>(&window, "ImportState")->click();
        QCOMPARE(dialogs.entries.size(), 1);
        QVERIFY(dialogs.entries[0].text.contains(QLatin1String("clipboard")));
        QVERIFY(Box(&window, "Fox")->isChecked());
        QVERIFY(!Box(&window, "Deer")->isChecked());
        QCOMPARE(window.StateText(), before);
    }

    void windowPasswordMatchesTheModel_data()
    {
        QTest::addColumn<QStringList>("state");
        QTest::newRow("several pages") << QStringList{"[PasswordState]", "_FeelFine=1", "_Rain=1",
                                                      "_Fox=1",          "_Tools=1",    "_Charity=1",
                                                      "_Temperature=30", "_HowMany=5",  "CommonPhrase=garden party"};
        QTest::newRow("fahrenheit") << QStringList{"[PasswordState]", "_Fahrenheit=1", "_Temperature=77",
                                                   "_Sunshine=1"};
        QTest::newRow("fahrenheit without number")
            << QStringList{"[PasswordState]", "_Fahrenheit=1", "_Snow=1", "_Temperature="};
        QTest::newRow("calendar") << QStringList{"[PasswordState]", "_UseCalendar=1", "_Birthday=1",
                                                 "Calendar=45000.75"};
        QTest::newRow("calendar and fahrenheit")
            << QStringList{"[PasswordState]", "_UseCalendar=1",   "_Fahrenheit=1",
                           "Calendar=36526",  "_Temperature=-40", "CommonPhrase=cold day"};
        QTest::newRow("own codes") << QStringList{"[PasswordState]", "_Cold=1",          "_cold=0",
                                                  "[PasswordCodes]", "Cold=my own code", "JustCold="};
        QTest::newRow("values out of range or not numbers")
            << QStringList{"[PasswordState]", "_Hot=1", "_Temperature= 999 ", "_HowMany=12x"};
        QTest::newRow("ticks not exactly 1") << QStringList{"[PasswordState]", "_Hail=true", "_Storm=01", "_rainbow=1"};
        QTest::newRow("a phrase longer than a line edit's usual limit") << QStringList{
            "[PasswordState]", "_Dog=1", QStringLiteral("CommonPhrase=") + QString(40000, QLatin1Char('w'))};
    }
    void windowPasswordMatchesTheModel()
    {
        QFETCH(QStringList, state);
        // Day numbers are written with the locale's decimal separator.
        state.replaceInStrings(QRegularExpression(QStringLiteral("^(Calendar=\\d+)\\.")),
                               QStringLiteral("\\1") + QLatin1Char(LocaleDecimalSeparator()));
        DialogRecorder dialogs;
        const QString file = path(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".txt");
        QVERIFY(WriteFile(file, StateBytes(state)));
        TVelbrantMainForm window;
        loadThroughButton(window, dialogs, file);
        QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join('|')));
        Child<QPushButton>(&window, "CopyPasswordToClipboard")->click();
        QCOMPARE(Child<QLineEdit>(&window, "PasswdEdit")->text(), ModelPassword(Lines(state)));
    }

    // A state that names no number keeps what was set by hand, and a scale switch converts that value.
    void stateWithoutNumbersKeepsTheHandSetValues()
    {
        DialogRecorder dialogs;
        TVelbrantMainForm window;
        auto* temperature = Child<QSpinBox>(&window, "Temperature");
        auto* howMany = Child<QSpinBox>(&window, "HowMany");
        auto* phrase = Child<QLineEdit>(&window, "CommonPhrase");
        temperature->setValue(30);
        howMany->setValue(7);
        phrase->setText(QStringLiteral("by hand"));

        const struct
        {
            QStringList state;
            int temperature;
        } steps[] = {
            {{"[PasswordState]", "_Fahrenheit=1"}, 86},
            {{"[PasswordState]", "_Fox=1"}, 30},
        };
        int step = 0;
        for (const auto& s : steps) {
            const QString file = path(QStringLiteral("hand_set_%1.txt").arg(step++));
            QVERIFY(WriteFile(file, StateBytes(s.state)));
            loadThroughButton(window, dialogs, file);
            QVERIFY2(dialogs.entries.isEmpty(), qPrintable(dialogs.texts().join('|')));
            QCOMPARE(temperature->value(), s.temperature);
            QCOMPARE(howMany->value(), 7);
            QCOMPARE(phrase->text(), QStringLiteral("by hand"));
        }
    }

    void calendarDayFromStateIsShown()
    {
        DialogRecorder dialogs;
        const QString file = path("day.txt");
        const QString line = QStringLiteral("Calendar=45000") + QLatin1Char(LocaleDecimalSeparator()) + "25";
        QVERIFY(WriteFile(file, StateBytes({"[PasswordState]", "_UseCalendar=1", line})));
        TVelbrantMainForm window;
        loadThroughButton(window, dialogs, file);
        // 45000 is 15 March 2023; the quarter day is kept beside the calendar and written back.
        QCOMPARE(Child<QCalendarWidget>(&window, "Calendar")->selectedDate(), QDate(2023, 3, 15));
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(6);
        const QStringList memo = Child<QPlainTextEdit>(&window, "CodesMemo")->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(memo.filter(QRegularExpression(QStringLiteral("^Calendar="))), QStringList{line});
    }

    void focusFollowsThePages()
    {
        TVelbrantMainForm window;
        ShowAndActivate(&window);
        auto* main = Child<QTabWidget>(&window, "MainNotebook");
        main->setCurrentIndex(1);
        QCOMPARE(window.focusWidget(), Child<QWidget>(&window, "OpenText"));
        main->setCurrentIndex(2);
        QCOMPARE(window.focusWidget(), Child<QWidget>(&window, "EncryptButton"));
        // Steganography and About have no focus rule: Qt only moves the focus off the hidden page.
        const QList<QWidget*> ruled{Child<QWidget>(&window, "CommonPhrase"), Child<QWidget>(&window, "OpenText"),
                                    Child<QWidget>(&window, "EncryptButton")};
        for (int page : {3, 4}) {
            main->setCurrentIndex(page);
            QVERIFY2(!ruled.contains(window.focusWidget()), qPrintable(window.focusWidget()->objectName()));
        }
        main->setCurrentIndex(0);
        QCOMPARE(window.focusWidget(), Child<QWidget>(&window, "CommonPhrase"));

        Child<QWidget>(&window, "FeelFine")->setFocus();
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(2);
        QCOMPARE(window.focusWidget(), Child<QWidget>(&window, "CommonPhrase"));
    }

    void tabRunsThroughAPageInItsTabOrder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Well being") << 0 << QStringList{"FeelFine",     "Terrific", "Sleepy",       "Tired",
                                                        "Sick",         "JustCold", "Hungry",       "Jogging",
                                                        "RideAbike",    "Gym",      "SwimmingPool", "Yoga",
                                                        "CouldntSleep", "Headache", "SoreThroat",   "Cough",
                                                        "RunningNose",  "Dizziness"};
        QTest::newRow("Weather tail") << 1 << QStringList{"Cold", "Warm", "Hot", "Temperature", "Fahrenheit"};
        QTest::newRow("Calendar") << 3 << QStringList{"Calendar", "UseCalendar", "Tomorrow", "Yesterday"};
        QTest::newRow("News tail") << 5 << QStringList{"Hero", "Charity", "HowMany"};
    }
    void tabRunsThroughAPageInItsTabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        TVelbrantMainForm window;
        Child<QTabWidget>(&window, "PasswordNotebook")->setCurrentIndex(page);
        ShowAndActivate(&window);
        QWidget* first = Child<QWidget>(&window, order.first().toLatin1().constData());
        first->setFocus();
        QStringList seen{order.first()};
        for (int k = 1; k < order.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // A spin edit and the calendar take the focus through an inner child.
            while (now && now->parentWidget() && now->objectName().isEmpty())
                now = now->parentWidget();
            if (now && now->objectName() == QLatin1String("qt_calendar_calendarview"))
                now = now->parentWidget();
            seen << (now ? now->objectName() : QString());
        }
        QCOMPARE(seen, order);
        // The checksum edit is never reached by Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(!QApplication::focusWidget()->objectName().startsWith(QLatin1String("Checksum")));
    }
};

QTEST_MAIN(DiaryWindowTest)
#include "diary_test.moc"
