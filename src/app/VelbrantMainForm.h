#pragma once

#include "app/dialogs.h"
#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCsha512.h"
#include "crypto/VCtwofish.h"
#include "imaging/picture.h"
#include "password/diary.h"
#include "password/items.h"
#include "password/password.h"
#include "stegano/commands.h"

#include <QMainWindow>
#include <QTime>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QPixmap;
class QPlainTextEdit;
class QSpinBox;
class QTimer;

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
    // Return in the file-name field loads the picture it names, as the dialog's choice would.
    void OpenFileNameEditReturnPressed();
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
    /** Frames the quiet looks and Insert's looks for an old message have read in all, not given from memory. */
    int FramesLooked() const { return m_looked.Reads(); }
    // The caption the state text records and applies; the title Qt shows adds the picture's name.
    const QString& ProgramCaption() const { return m_caption; }
    void SetProgramCaption(const QString& caption);
    // An Insert or a wipe since the last load or save.
    bool HasUnsavedWork() const { return m_unsaved; }

    // How long a copied password stays on the clipboard; tests shorten it.
    static int ClipboardClearDelayMs;
    // Pixels Insert works through in about 100 ms: on a noisy picture it took some 10 ms a million pixels on the
    // 15-core development machine (the copy, the frame, the detectors and the view); 4 million leave room for a
    // machine two or three times slower. Below it the busy cursor would only flash.
    static constexpr std::size_t InsertPixelsIn100Ms = 4'000'000;
    // The same for the other picture commands, from the 24-megapixel photograph of bench/app/bench_waits.cpp on the
    // same machine (the slowest of four runs), with the same room for a slower one: Clear to zero 0.7 ms a million
    // pixels, Random clear 48, the covert refresh 1.9, a checked save as PNG 49 and the covert image's save 46, most
    // of both the wait for the disk. Tests shrink them.
    static std::size_t ClearToZeroPixelsIn100Ms;
    static std::size_t RandomClearPixelsIn100Ms;
    static std::size_t CovertPixelsIn100Ms;
    static std::size_t SavePixelsIn100Ms;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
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
    // Clear to zero and Random clear: wipe makes the WipeOutcome, which becomes the shown picture or says why not.
    template <typename Wipe> void WipeCarrierBits(Wipe&& wipe, std::size_t pixelsIn100Ms, const QString& status);

    double CalendarDayNumber() const;
    void SetCalendarDayNumber(double dayNumber);
    void TakeTicksIntoDiary();
    void TakeSpinTextsIntoDiary();
    void MirrorTemperature();
    void ShowPassword();
    void ShowStateInMemo();
    FileDialogRequest StateDialogRequest(FileDialogRequest::Mode mode, const QString& title) const;
    void TakeInState(const StateLines& lines);
    TVC_blockcipher128& SelectedCipher();
    KeyMaterial SteganoKeyMaterial();
    // The keys besides the current one under which a message of this window may be hidden: the no-password key,
    // and the diary's whenever the diary is not the default one.
    std::vector<KeyMaterial> OtherKnownSteganoKeys();
    SteganoMethod SelectedMethod() const;
    void MakeSelectedMethodTheTabStop();
    // RunExtract's two halves: what is found (and the status text), then its boxes and the page it goes to.
    ExtractOutcome FindMessage(bool quiet);
    void ShowFoundMessage(const ExtractOutcome& outcome);
    void ShowInView(QLabel* view, QPixmap pixmap);
    void MatchViewsToScreen();
    void SetOpenImagePicture(Picture picture);
    void ShowCovertBitmap();
    bool TakePictureDrop(QEvent* event);
    void UpdateTitle();
    void DescribeControls();
    void SetViewsFit(bool fit);
    void FitView(QLabel* view);
    void SetUnsaved(bool unsaved);
    void UpdateCapacityLine();
    // True when there is no unsaved work, or the user saved it or chose to let it go.
    bool ConfirmDiscard();
    void ShowStatus(const QString& text);
    void KeepOnClipboardForAWhile(const QString& text, const QString& what);
    void ClipboardTick();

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

    QString m_caption;     // ProgramCaption
    QString m_pictureName; // file name of the loaded picture, for the title
    QString m_picturePath; // the loaded picture's name as it was asked for
    bool m_unsaved = false;
    bool m_fitViews = false; // the picture views scale to their scroll box; 1:1 otherwise
    QString m_extractStatus; // what the last quiet extraction found, for the status bar
    // The message inserted in this run, so that a save can be read back and checked. Wiped on each load.
    struct InsertedMessage
    {
        bool present = false;
        SteganoMethod method = SteganoMethod::RandomX;
        KeyMaterial key{};
        std::string text;
        int flag = 0;
    } m_inserted;
    QTimer* m_clipboardTimer = nullptr;
    QString m_clipboardText;
    QString m_clipboardWhat;
    qint64 m_clipboardDeadline = 0; // ms since the epoch

    std::array<QLineEdit*, 11> ChecksumEdits{};
    std::unique_ptr<StateLines> StateList;
    // Holds the diary rules (ranges, the Fahrenheit switch, applying a state); the controls show it.
    DiaryModel m_diary;
    // Set while the controls are being made to show m_diary, so that their handlers do not write back.
    bool m_mirroring = false;
    std::unique_ptr<Picture> CovertBitmap;
    Picture m_picture;    // the picture of OpenImage, in working form
    ExtractMemo m_looked; // the load's quiet look at m_picture, which Insert's look for an old message reuses
    Digest PasswordDigest{};
    std::unique_ptr<TVC_rijndael> VC_rijndael;
    std::unique_ptr<TVC_twofish> VC_twofish;
    std::unique_ptr<TVC_serpent> VC_serpent;
};
