#pragma once

#include "app/dialogs.h"
#include "imaging/picture.h"
#include "password/diary.h"
#include "password/items.h"
#include "password/password.h"
#include "stegano/commands.h"

#include <QMainWindow>

#include <cstddef>
#include <memory>
#include <string>

class CipherPage;
class ClipboardKeeper;
class DiaryPage;
class PictureViews;
class SteganographyPage;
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
    const StateLines& StateText() const;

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
    const Picture& OpenImagePicture() const;
    /** Frames the quiet looks and Insert's looks for an old message have read in all, not given from memory. */
    int FramesLooked() const;
    // The caption the state text records and applies; the title Qt shows adds the picture's name.
    const QString& ProgramCaption() const { return m_caption; }
    void SetProgramCaption(const QString& caption);
    // An Insert or a wipe since the last load or save.
    bool HasUnsavedWork() const;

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
    void CreateShortcuts();
    void ConnectHandlers();
    void LoadAboutText();

    // Runs a handler so that no exception reaches Qt's event loop; what it did before the throw stays done.
    template <typename Handler> void Guard(Handler&& handler);
    // A row of ConnectHandlers' table: a control, its signal and the handler it runs.
    struct Binding;
    // What is enabled follows from the state alone: every change of state that can change it calls this.
    void updateActions();

    bool TakePictureDrop(QEvent* event);
    void UpdateTitle();
    void DescribeControls();
    void SetViewsFit(bool fit);
    void ShowStatus(const QString& text);

    std::unique_ptr<Ui::TVelbrantMainForm> ui;
    bool m_shownOnce = false;
    QString m_caption; // ProgramCaption
    // Holds the diary rules (ranges, the Fahrenheit switch, applying a state); the diary page's controls show it.
    DiaryModel m_diary;
    std::unique_ptr<ClipboardKeeper> m_clipboard;
    std::unique_ptr<PictureViews> m_views;
    std::unique_ptr<DiaryPage> m_diaryPage;
    std::unique_ptr<CipherPage> m_cipherPage;
    std::unique_ptr<SteganographyPage> m_steganographyPage;
};
