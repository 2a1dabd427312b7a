#include "app/diarypage.h"

#include "app/VelbrantMainForm.h"
#include "app/clipboardkeeper.h"
#include "app/corewords.h"
#include "app/diarycaptions.h"
#include "app/windowtext.h"
#include "crypto/VCblockciphers.h"
#include "password/localeseparators.h"
#include "password/statefile.h"
#include "ui_VelbrantMainForm.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QLocale>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabBar>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int kChecksumTagBase = 1000;
constexpr int kCalendarPageIndex = 3;

} // namespace

DiaryPage::DiaryPage(Ui::TVelbrantMainForm& ui, TVelbrantMainForm& form, DiaryModel& diary, ClipboardKeeper& clipboard)
    : ui(ui), m_form(form), m_diary(diary), m_clipboard(clipboard)
{
}

DiaryPage::~DiaryPage()
{
    m_state.reset();
    SecureWipe(m_digest.data(), m_digest.size());
}

void DiaryPage::CreateItems()
{
    QGridLayout* const grids[kDiaryPageCount] = {ui.WellBeingBoxes, ui.WeatherBoxes, ui.ParkBoxes,
                                                 ui.CalendarBoxes,  ui.GardenBoxes,  ui.NewsBoxes};
    // The calendar page shares its width with the calendar.
    const int columns[kDiaryPageCount] = {3, 3, 3, 2, 3, 3};
    // Items that sit beside a fixed control of their page rather than in the page's columns.
    const std::map<std::string_view, std::pair<QBoxLayout*, int>> placed = {
        {"Temperature", {ui.TemperatureRow, 1}},
        {"Fahrenheit", {ui.FahrenheitRow, 0}},
        {"UseCalendar", {ui.Checksum4Row, 0}},
        {"HowMany", {ui.HowManyRow, 1}},
    };

    // Each page's column boxes, in the page's tab order, so that Tab runs down the columns.
    std::vector<std::vector<int>> columnBoxes(kDiaryPageCount);
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const PasswordItem& item = kPasswordItems[static_cast<std::size_t>(i)];
        if (!placed.count(item.name))
            columnBoxes[static_cast<std::size_t>(item.page)].push_back(i);
    }
    for (auto& boxes : columnBoxes)
        std::sort(boxes.begin(), boxes.end(), [](int a, int b) {
            return kPasswordItems[static_cast<std::size_t>(a)].tabPosition <
                   kPasswordItems[static_cast<std::size_t>(b)].tabPosition;
        });

    for (int i = 0; i < kPasswordItemCount; ++i) {
        const PasswordItem& item = kPasswordItems[static_cast<std::size_t>(i)];
        QWidget* page = ui.PasswordNotebook->widget(item.page);
        QWidget* control = nullptr;
        if (item.kind == ItemKind::CheckBox) {
            control = new QCheckBox(DiaryCaption(item.caption), page);
        } else {
            auto* spin = new QSpinBox(page);
            // The password takes the text as shown: plain ASCII digits whatever the user's locale.
            spin->setLocale(QLocale::c());
            spin->setMinimumWidth(72);
            const SpinRange range =
                item.name == std::string_view("Temperature") ? kTemperatureStartRange : kHowManyRange;
            spin->setRange(range.minimum, range.maximum);
            spin->setValue(item.name == std::string_view("Temperature") ? kTemperatureStart : kHowManyStart);
            control = spin;
        }
        control->setObjectName(QString::fromUtf8(item.name));
        m_items[static_cast<std::size_t>(i)] = control;

        if (const auto where = placed.find(item.name); where != placed.end()) {
            where->second.first->insertWidget(where->second.second, control);
        } else {
            const auto& boxes = columnBoxes[static_cast<std::size_t>(item.page)];
            const int count = static_cast<int>(boxes.size());
            const int cols = columns[item.page];
            const int rows = (count + cols - 1) / cols;
            const int rank = static_cast<int>(std::find(boxes.begin(), boxes.end(), i) - boxes.begin());
            grids[item.page]->addWidget(control, rank % rows, rank / rows);
        }
    }
    ui.FahrenheitRow->addStretch();
    for (int page = 0; page < kDiaryPageCount; ++page)
        ui.PasswordNotebook->setTabText(page, DiaryPageTab(page));

    m_fahrenheit = m_form.findChild<QCheckBox*>(QStringLiteral("Fahrenheit"));
    m_temperature = m_form.findChild<QSpinBox*>(QStringLiteral("Temperature"));
    m_howMany = m_form.findChild<QSpinBox*>(QStringLiteral("HowMany"));

    // Tab order of each page from the tab positions; the calendar comes first on its page.
    std::vector<std::vector<std::pair<int, QWidget*>>> tabOrder(kDiaryPageCount);
    tabOrder[kCalendarPageIndex].emplace_back(0, ui.Calendar);
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const PasswordItem& item = kPasswordItems[static_cast<std::size_t>(i)];
        tabOrder[static_cast<std::size_t>(item.page)].emplace_back(item.tabPosition,
                                                                   m_items[static_cast<std::size_t>(i)]);
    }
    // Tab runs from the phrase through the pages' items and the state controls, then to the password fields.
    std::vector<QWidget*> chain{ui.CommonPhrase, static_cast<QWidget*>(ui.PasswordNotebook->tabBar())};
    for (auto& order : tabOrder) {
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [position, widget] : order)
            chain.push_back(widget);
    }
    chain.insert(chain.end(),
                 {ui.DefaultStateButton, ui.ImportState, ui.ExportStateButton, ui.SaveStateButton, ui.LoadStateButton,
                  ui.CodesMemo, ui.PasswdEdit, ui.CopyPasswordToClipboard, ui.PasswdHexEdit});
    for (std::size_t k = 1; k < chain.size(); ++k)
        QWidget::setTabOrder(chain[k - 1], chain[k]);
}

void DiaryPage::Start()
{
    m_state = std::make_unique<StateLines>();
    const QDateTime now = QDateTime::currentDateTime();
    ui.Calendar->setSelectedDate(now.date());
    m_calendarTime = now.time();
    m_diary.setCalendar(CalendarDayNumber());
    m_diary.setTemperature(m_temperature->value());
    m_diary.setHowMany(m_howMany->value());
    TakeSpinTextsIntoDiary();
    m_diary.setCommonPhrase(ToUtf8(ui.CommonPhrase->text()));
}

void DiaryPage::FindChecksumEdits()
{
    for (QLineEdit* edit : m_form.findChildren<QLineEdit*>()) {
        bool isNumber = false;
        const int tag = edit->property("Tag").toInt(&isNumber);
        if (isNumber && tag >= kChecksumTagBase && tag <= kChecksumTagBase + 9)
            m_checksumEdits[static_cast<std::size_t>(tag - kChecksumTagBase)] = edit;
    }
}

// ---- Diary pages

void DiaryPage::PasswordNotebookChange(int index)
{
    ui.CommonPhrase->setFocus();
    if (index == kSettingsPageIndex) {
        BuildStateText();
        ShowStateInMemo();
    }
}

void DiaryPage::PasswdCheckboxChange()
{
    if (!m_mirroring)
        TakeTicksIntoDiary();
    PasswordPageChecksumCalculate(ui.PasswordNotebook->currentIndex());
    ShowPassword();
}

void DiaryPage::FahrenheitChange()
{
    if (!m_mirroring) {
        m_diary.setTemperature(m_temperature->value());
        m_diary.setChecked(FindPasswordItem("Fahrenheit"), m_fahrenheit->isChecked());
    }
    MirrorTemperature();
    PasswdCheckboxChange();
    ShowPassword();
}

void DiaryPage::MirrorTemperature()
{
    const QScopedValueRollback<bool> mirroring(m_mirroring, true);
    ui.TempScale->setText(QString::fromUtf8(m_diary.temperatureScale()));
    // Minimum first, then maximum: a value outside the new range moves to its nearer end.
    m_temperature->setMinimum(m_diary.temperatureMinimum());
    m_temperature->setMaximum(m_diary.temperatureMaximum());
    m_temperature->setValue(m_diary.temperature());
}

void DiaryPage::TakeTicksIntoDiary()
{
    // Fahrenheit has its own handler: it converts the temperature as it goes.
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const auto* box = qobject_cast<const QCheckBox*>(m_items[static_cast<std::size_t>(i)]);
        if (box && box != m_fahrenheit)
            m_diary.setChecked(i, box->isChecked());
    }
}

// The text as shown, also while the window mirrors the diary: the spin edit writes a number its own way.
void DiaryPage::TakeSpinTextsIntoDiary()
{
    m_diary.setTemperatureText(ToUtf8(m_temperature->text()));
    m_diary.setHowManyText(ToUtf8(m_howMany->text()));
}

void DiaryPage::TemperatureChange()
{
    TakeSpinTextsIntoDiary();
    ShowPassword();
}

void DiaryPage::HowManyChange()
{
    TakeSpinTextsIntoDiary();
    ShowPassword();
}

// The editor's text changes before the spin box takes the value in: the diary follows the value, and then the
// text, which a typed "007" keeps.
void DiaryPage::TemperatureValueChanged(int value)
{
    if (!m_mirroring)
        m_diary.setTemperature(value);
    TakeSpinTextsIntoDiary();
}

void DiaryPage::HowManyValueChanged(int value)
{
    if (!m_mirroring)
        m_diary.setHowMany(value);
    TakeSpinTextsIntoDiary();
}

// The calendar and the phrase are taken in as the controls hold them also while the window mirrors the diary: the
// calendar keeps its own date range and whole milliseconds.
void DiaryPage::CalendarChange()
{
    m_diary.setCalendar(CalendarDayNumber());
    ShowPassword();
}

void DiaryPage::CommonPhraseChange()
{
    m_diary.setCommonPhrase(ToUtf8(ui.CommonPhrase->text()));
    ShowPassword();
}

void DiaryPage::CopyPasswordToClipboardClick()
{
    ShowPassword();
    // Selected from the end back to the start, so that the field goes on showing the beginning.
    const int length = static_cast<int>(ui.PasswdEdit->text().size());
    ui.PasswdEdit->setSelection(length, -length);
    m_clipboard.Keep(ui.PasswdEdit->selectedText(), tr("password"));
}

void DiaryPage::PasswordPageChecksumCalculate(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= static_cast<int>(m_checksumEdits.size()))
        return;
    QLineEdit* edit = m_checksumEdits[static_cast<std::size_t>(pageIndex)];
    if (!edit)
        return;
    edit->setText(QString::number(PageChecksum(pageIndex, m_diary.values())));
}

QString DiaryPage::CalculatePassword()
{
    m_digest.fill(0);
    PasswordResult result = ::CalculatePassword(m_diary.values(), *m_state, LocaleDateSeparator());
    m_digest = result.digest;
    SecureWipe(result.digest.data(), result.digest.size());
    ui.PasswdHexEdit->setText(QString::fromStdString(result.hex));
    // 64 digits do not fit the field: show where they begin.
    ui.PasswdHexEdit->setCursorPosition(0);
    return QString::fromStdString(result.password);
}

void DiaryPage::ShowPassword()
{
    ui.PasswdEdit->setText(CalculatePassword());
    ui.PasswdEdit->setCursorPosition(0);
}

std::string DiaryPage::GetPasswordCode(int itemIndex) const
{
    return ::GetPasswordCode(*m_state, kPasswordItems[static_cast<std::size_t>(itemIndex)].name);
}

double DiaryPage::CalendarDayNumber() const
{
    const QDate date = ui.Calendar->selectedDate();
    return DayNumberFromDateTime(date.year(), date.month(), date.day(), m_calendarTime.hour(), m_calendarTime.minute(),
                                 m_calendarTime.second(), m_calendarTime.msec());
}

void DiaryPage::SetCalendarDayNumber(double dayNumber)
{
    const CivilDateTime when = DateTimeFromDayNumber(dayNumber);
    m_calendarTime = QTime(when.hour, when.minute, when.second, when.msec);
    ui.Calendar->setSelectedDate(QDate(when.year, when.month, when.day));
}

// ---- State text

void DiaryPage::BuildStateText()
{
    *m_state = ::BuildStateText(m_diary.values(), *m_state, LocaleDecimalSeparator());
}

void DiaryPage::MakeDefaultState()
{
    *m_state = ::MakeDefaultState(m_diary.temperatureText(), m_diary.howManyText());
}

// The diary applies the state; the controls follow it step by step, each change running its handler, so
// a bad calendar value leaves the ticks shown and the rest as it was.
void DiaryPage::ApplyState()
{
    const QScopedValueRollback<bool> mirroring(m_mirroring, true);
    m_diary.setStateLines(*m_state);
    m_diary.applyStateTicks();
    for (int i = 0; i < kPasswordItemCount; ++i) {
        if (auto* box = qobject_cast<QCheckBox*>(m_items[static_cast<std::size_t>(i)]))
            box->setChecked(m_diary.isChecked(i));
    }
    m_diary.applyStateValues(LocaleDecimalSeparator());
    // The controls hold Qt strings: the diary takes a state's bytes as they will give them back.
    m_diary.setCommonPhrase(ToUtf8(FromUtf8(m_diary.commonPhrase())));
    m_diary.setCaption(ToUtf8(FromUtf8(m_diary.caption())));
    if (m_diary.calendar() != CalendarDayNumber()) {
        SetCalendarDayNumber(m_diary.calendar());
        m_diary.setCalendar(CalendarDayNumber());
    }
    // An unchanged value is not set again: that would rewrite a half-typed number in the spin edit.
    if (m_temperature->value() != m_diary.temperature())
        m_temperature->setValue(m_diary.temperature());
    if (m_howMany->value() != m_diary.howMany())
        m_howMany->setValue(m_diary.howMany());
    if (const QString phrase = FromUtf8(m_diary.commonPhrase()); phrase != ui.CommonPhrase->text())
        ui.CommonPhrase->setText(phrase);
    if (const QString caption = FromUtf8(m_diary.caption()); caption != m_form.ProgramCaption())
        m_form.SetProgramCaption(caption);
}

void DiaryPage::ShowStateInMemo()
{
    ui.CodesMemo->setPlainText(FromUtf8(JoinStateText(*m_state)));
}

void DiaryPage::DefaultStateButtonClick()
{
    MakeDefaultState();
    ShowStateInMemo();
    ApplyState();
}

void DiaryPage::TakeInState(const StateLines& lines)
{
    *m_state = lines;
    ShowStateInMemo();
    ApplyState();
}

FileDialogRequest DiaryPage::StateDialogRequest(FileDialogRequest::Mode mode, const QString& title) const
{
    FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.directory = m_stateFolder;
    request.filter = tr("text files (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    return request;
}

void DiaryPage::SaveStateButtonClick()
{
    BuildStateText();
    ShowStateInMemo();
    const QString name =
        AskFileName(&m_form, StateDialogRequest(FileDialogRequest::Mode::Save, tr("Save state", "dialog title")));
    if (name.isEmpty())
        return;
    RememberFolder(m_stateFolder, name);

    std::string error;
    if (!WriteStateFile(QFile::encodeName(name).toStdString(), JoinStateText(*m_state), &error))
        ShowMessage(&m_form, tr("The state could not be saved to \"%1\":\r%2").arg(name, FromUtf8(error)));
}

void DiaryPage::LoadStateButtonClick()
{
    const QString name =
        AskFileName(&m_form, StateDialogRequest(FileDialogRequest::Mode::Open, tr("Load state", "dialog title")));
    if (name.isEmpty())
        return;
    RememberFolder(m_stateFolder, name);
    const StateTextResult read = ReadStateFile(QFile::encodeName(name).toStdString());
    if (!read.ok) {
        ShowMessage(&m_form, CoreWords::stateText(read));
        return;
    }
    TakeInState(read.lines);
}

void DiaryPage::ExportStateButtonClick()
{
    BuildStateText();
    ShowStateInMemo();
    m_clipboard.Keep(FromUtf8(JoinStateText(*m_state)), tr("state"));
}

void DiaryPage::ImportStateClick()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        ShowMessage(&m_form, tr("The clipboard holds no text to import."));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    const StateTextResult parsed =
        ParseClipboardState(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed.ok) {
        ShowMessage(&m_form, CoreWords::stateText(parsed));
        return;
    }
    TakeInState(parsed.lines);
}
