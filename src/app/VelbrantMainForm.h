#pragma once

#include "app/dialogs.h"
#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCsha512.h"
#include "crypto/VCtwofish.h"
#include "imaging/picture.h"
#include "password/items.h"
#include "password/password.h"
#include "stegano/commands.h"

#include <QMainWindow>
#include <QTime>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPixmap;
class QPlainTextEdit;
class QSpinBox;

namespace Ui {
class TVelbrantMainForm;
}

class TVelbrantMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TVelbrantMainForm(QWidget* parent = nullptr);
    ~TVelbrantMainForm() override;

    // Main notebook
    bool MainNotebookChanging() const { return true; } // every page change is allowed
    void MainNotebookChange(int index);

    // Password pages
    void PasswordNotebookChange(int index);
    void PasswdCheckboxChange();
    void FahrenheitChange();
    void TemperatureChange();
    void HowManyChange();
    void CalendarChange();
    void CommonPhraseChange();
    void CopyPasswordToClipboardClick();
    void PasswordPageChecksumCalculate(int pageIndex);
    QString CalculatePassword();
    std::string GetPasswordCode(int itemIndex) const;

    // State text
    void BuildStateText();
    void MakeDefaultState();
    void ApplyState();
    void DefaultStateButtonClick();
    void SaveStateButtonClick();
    void LoadStateButtonClick();
    void ExportStateButtonClick();
    void ImportStateClick();
    const StateLines& StateText() const { return *StateList; }

    // Encryption page
    void EncryptButtonClick();
    void DecryptButtonClick();

    // Steganography page
    void OpenFileNameBrowseClick();
    void OpenFileNameEditAcceptFileName(const QString& fileName);
    // A picture handed over from outside the window (dropped, or named when the program starts).
    void OpenPictureFromOutside(const QString& fileName);
    void SteganoInsertClick();
    void SteganoExtractButtonClick();
    void RunExtract(bool quiet);
    void SteganoAlgorithmSelectionClick();
    void ClearToZeroClick();
    void RandomClearButtonClick();
    void RedPlaneChange();
    void SteganographyPageControlChange(int index);
    void ImageSaveAsClick();
    void CovertImageSaveAsClick();
    const Picture& OpenImagePicture() const { return m_picture; }

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreatePasswordItems();
    void CreateShortcuts();
    void ConnectHandlers();
    void LoadAboutText();

    // Runs a handler so that no exception reaches Qt's event loop; what it did before the throw stays done.
    template <typename Handler> void Guard(Handler&& handler);

    DiaryValues CurrentDiary() const;
    double CalendarDayNumber() const;
    void SetCalendarDayNumber(double dayNumber);
    void ShowPassword();
    void ShowStateInMemo();
    FileDialogRequest StateDialogRequest(FileDialogRequest::Mode mode, const QString& title) const;
    void TakeInState(const StateLines& lines);
    TVC_blockcipher128& SelectedCipher();
    KeyMaterial SteganoKeyMaterial();
    SteganoMethod SelectedMethod() const;
    void ShowInView(QLabel* view, QPixmap pixmap);
    void MatchViewsToScreen();
    void SetOpenImagePicture(Picture picture);
    void ShowCovertBitmap();
    bool TakePictureDrop(QEvent* event);

    std::unique_ptr<Ui::TVelbrantMainForm> ui;

    // Password items in component order; each is a QCheckBox or a QSpinBox.
    std::array<QWidget*, kPasswordItemCount> m_items{};
    QCheckBox* Fahrenheit = nullptr;
    QCheckBox* UseCalendar = nullptr;
    QSpinBox* Temperature = nullptr;
    QSpinBox* HowMany = nullptr;
    QTime m_calendarTime; // the calendar keeps only a date; the day number also has the time of day
    bool m_shownOnce = false;
    // Where the open-picture and the state dialogs open next: the folder of their last choice in this run.
    QString m_pictureFolder;
    QString m_stateFolder;

    std::array<QLineEdit*, 11> ChecksumEdits{};
    std::unique_ptr<StateLines> StateList;
    std::unique_ptr<Picture> CovertBitmap;
    Picture m_picture; // the picture of OpenImage, in working form
    Digest PasswordDigest{};
    std::unique_ptr<TVC_rijndael> VC_rijndael;
    std::unique_ptr<TVC_twofish> VC_twofish;
    std::unique_ptr<TVC_serpent> VC_serpent;
};
