#pragma once

#include "app/dialogs.h"
#include "crypto/VCsha512.h"
#include "password/diary.h"
#include "password/items.h"
#include "password/password.h"

#include <QCoreApplication>
#include <QString>
#include <QTime>

#include <array>
#include <memory>
#include <string>

class ClipboardKeeper;
class QCheckBox;
class QLineEdit;
class QSpinBox;
class TVelbrantMainForm;

namespace Ui {
class TVelbrantMainForm;
}

// The diary pages and the state page: their controls show the form's DiaryModel, and their handlers change it.
// The password's digest is kept here for the cipher and steganography pages.
class DiaryPage
{
    Q_DECLARE_TR_FUNCTIONS(TVelbrantMainForm)

public:
    DiaryPage(Ui::TVelbrantMainForm& ui, TVelbrantMainForm& form, DiaryModel& diary, ClipboardKeeper& clipboard);
    ~DiaryPage();
    DiaryPage(const DiaryPage&) = delete;
    DiaryPage& operator=(const DiaryPage&) = delete;

    // The items of the table on their pages, in their tab order.
    void CreateItems();
    // The diary takes the controls' first values: today's date and time, the spins' starts, the phrase.
    void Start();
    // The checksum fields, by the tag the form description gives them.
    void FindChecksumEdits();

    void PasswordNotebookChange(int index);
    void PasswdCheckboxChange();
    void FahrenheitChange();
    void TemperatureChange();
    void HowManyChange();
    // A spin box took a value in.
    void TemperatureValueChanged(int value);
    void HowManyValueChanged(int value);
    void CalendarChange();
    void CommonPhraseChange();
    void CopyPasswordToClipboardClick();
    void PasswordPageChecksumCalculate(int pageIndex);
    QString CalculatePassword();
    std::string GetPasswordCode(int itemIndex) const;

    void BuildStateText();
    void MakeDefaultState();
    void ApplyState();
    void DefaultStateButtonClick();
    void SaveStateButtonClick();
    void LoadStateButtonClick();
    void ExportStateButtonClick();
    void ImportStateClick();
    const StateLines& StateText() const { return *m_state; }

    // The last password computed; CalculatePassword first for the current one.
    const Digest& PasswordDigest() const { return m_digest; }
    const DiaryModel& Model() const { return m_diary; }

    const std::array<QWidget*, kPasswordItemCount>& Items() const { return m_items; }
    QCheckBox* Fahrenheit() const { return m_fahrenheit; }
    QSpinBox* Temperature() const { return m_temperature; }
    QSpinBox* HowMany() const { return m_howMany; }

private:
    double CalendarDayNumber() const;
    void SetCalendarDayNumber(double dayNumber);
    void TakeTicksIntoDiary();
    void TakeSpinTextsIntoDiary();
    void MirrorTemperature();
    void ShowPassword();
    void ShowStateInMemo();
    FileDialogRequest StateDialogRequest(FileDialogRequest::Mode mode, const QString& title) const;
    void TakeInState(const StateLines& lines);

    Ui::TVelbrantMainForm& ui;
    TVelbrantMainForm& m_form;
    DiaryModel& m_diary;
    ClipboardKeeper& m_clipboard;

    // Password items in component order; each is a QCheckBox or a QSpinBox.
    std::array<QWidget*, kPasswordItemCount> m_items{};
    QCheckBox* m_fahrenheit = nullptr;
    QSpinBox* m_temperature = nullptr;
    QSpinBox* m_howMany = nullptr;
    QTime m_calendarTime; // the calendar keeps only a date; the day number also has the time of day
    // Where the state dialogs open next: the folder of their last choice in this run.
    QString m_stateFolder;
    std::array<QLineEdit*, 11> m_checksumEdits{};
    std::unique_ptr<StateLines> m_state;
    // Set while the controls are being made to show m_diary, so that their handlers do not write back.
    bool m_mirroring = false;
    Digest m_digest{};
};
