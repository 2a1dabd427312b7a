#pragma once

#include "stegano/commands.h"
#include "workflow/picturesession.h"

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class DiaryPage;
class PictureViews;
class TVelbrantMainForm;

namespace Ui {
class TVelbrantMainForm;
}

// The Steganography page: the picture of the session loaded, hidden into, looked into, wiped and saved, and its
// covert image.
class SteganographyPage
{
    Q_DECLARE_TR_FUNCTIONS(TVelbrantMainForm)

public:
    // stateChanged is called whenever the picture's name, its unsaved state or the method changes.
    SteganographyPage(Ui::TVelbrantMainForm& ui, TVelbrantMainForm& form, DiaryPage& diary, PictureViews& views,
                      std::function<void()> stateChanged);
    ~SteganographyPage();
    SteganographyPage(const SteganographyPage&) = delete;
    SteganographyPage& operator=(const SteganographyPage&) = delete;

    // "Harder to detect" as the user last left it.
    void Start();
    void RememberHarderToDetect(bool harder);

    void OpenFileNameBrowseClick();
    void OpenFileNameEditAcceptFileName(const QString& fileName);
    void OpenFileNameEditReturnPressed();
    void SteganoInsertClick();
    void SteganoExtractButtonClick();
    void RunExtract(bool quiet);
    void SteganoAlgorithmSelectionClick();
    void MakeSelectedMethodTheTabStop();
    void ClearToZeroClick();
    void RandomClearButtonClick();
    void RedPlaneChange();
    void SteganographyPageControlChange(int index);
    void ImageSaveAsClick();
    void CovertImageSaveAsClick();
    // The capacity line follows the picture, the message and the method.
    void UpdateCapacityLine();
    // True when there is no unsaved work, or the user saved it or chose to let it go.
    bool ConfirmDiscard();

    const PictureSession& Session() const { return m_session; }
    SteganoMethod SelectedMethod() const;

private:
    KeyMaterial SteganoKeyMaterial();
    // The keys besides the current one under which a message of this window may be hidden: the no-password key,
    // and the diary's whenever the diary is not the default one.
    std::vector<KeyMaterial> OtherKnownSteganoKeys();
    // RunExtract's two halves: what is found (and the status text), then its boxes and the page it goes to.
    ExtractOutcome FindMessage();
    void ShowFoundMessage(const ExtractOutcome& outcome, bool quiet);
    void SetOpenImagePicture(Picture picture);
    void RenderCovertImage();
    // Clear to zero and Random clear: wipe makes the WipeOutcome, which becomes the shown picture or says why not.
    template <typename Wipe> void WipeCarrierBits(Wipe&& wipe, std::size_t pixelsIn100Ms, const QString& status);
    void SetUnsaved(bool unsaved);
    void ShowStatus(const QString& text);

    Ui::TVelbrantMainForm& ui;
    TVelbrantMainForm& m_form;
    DiaryPage& m_diary;
    PictureViews& m_views;
    std::function<void()> m_stateChanged;
    PictureSession m_session;
    std::unique_ptr<Picture> m_covert;
    // Where the open-picture dialog opens next: the folder of its last choice in this run.
    QString m_pictureFolder;
    QString m_extractStatus; // what the last quiet extraction found, for the status bar
};
