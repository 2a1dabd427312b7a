// The steganography page's saves: the picture, checked by reading it back, and its covert image.
#include "app/VelbrantMainForm.h"
#include "app/busycursor.h"
#include "app/corewords.h"
#include "app/dialogs.h"
#include "app/steganographypage.h"
#include "imageio/imageio.h"
#include "ui_VelbrantMainForm.h"
#include "workflow/checkedsave.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QStatusBar>

#include <optional>

namespace {

const char* const kNoImageToSave =
    QT_TRANSLATE_NOOP("TVelbrantMainForm", "There is no image to save\rPlease load an image first.");

} // namespace

void SteganographyPage::ImageSaveAsClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = tr("Save image as");
    request.fileName = ui.OpenFileNameEdit->text();
    request.filter = SavePictureFilter();
    request.defaultSuffix = QStringLiteral("png");
    QString name = AskFileName(&m_form, request);
    if (name.isEmpty())
        return;
    const Picture& picture = m_session.Current();
    // The dialog opens with or without a picture; without one there is nothing to write.
    if (picture.IsEmpty()) {
        ShowMessage(&m_form, tr(kNoImageToSave));
        return;
    }

    const QString ext = FileExtension(name).toLower();
    const std::optional<ImageFormat> byName = SaveFormatFor(name);
    ImageFormat format = byName.value_or(ImageFormat::Png);
    if (!byName) {
        const QString pngName = PngNameFor(name);
        const QString notice =
            tr("Filename: \r%1\rwill be saved in PNG format as:\r%2\rbecause %3 format is not supported.")
                .arg(name, pngName, ext);
        // The dialog asked about the name the user picked, not about this one.
        if (QFileInfo::exists(pngName)) {
            if (!AskQuestion(&m_form, notice + QStringLiteral("\r\r") +
                                          tr("%1 already exists.\rDo you want to replace it?").arg(pngName)))
                return;
        } else {
            ShowMessage(&m_form, notice);
        }
        name = pngName;
        format = ImageFormat::Png;
    }
    // Every save reads the whole file back before it takes the name: a file that does not give the picture back never
    // replaces what the name held. For a picture with a message of this run, that is the message's check too.
    const bool inserted = m_session.Inserted() != nullptr;
    BusyCursor busy(picture.PixelCount(), TVelbrantMainForm::SavePixelsIn100Ms);
    const CheckedSave checked =
        SaveChecked(picture, inserted, [&](const Picture& shown) { return SavePictureFile(shown, name, format); });
    const SaveResult& saved = checked.saved;
    busy.Release();
    const QString file = QFileInfo(name).fileName();
    if (checked.fate == SaveFate::MessageLost) {
        ShowStatus(tr("not saved as %1: the message does not come back from the written file").arg(file));
        ShowMessage(&m_form, tr("The picture was not saved as %1: the hidden message does not come back from the "
                                "written file: %2.\r%3\rKeep the window open and save it again, as PNG or BMP.")
                                 .arg(name, CoreWords::pictureProblem(saved.readBack),
                                      QFileInfo::exists(name) ? tr("The file of that name is left as it was.")
                                                              : tr("No file was made.")));
        return;
    }
    if (checked.fate != SaveFate::Saved) {
        ShowErrorReport(&m_form, CoreWords::cannotSave(saved.name, saved.problem));
        return;
    }
    // The picture is now that file: the title and the next save name it, not the clean original.
    m_session.SetFile(file, name);
    ui.OpenFileNameEdit->setText(name);
    SetUnsaved(false);
    if (inserted) {
        ShowStatus(tr("saved and checked: the message comes back from %1").arg(file));
        return;
    }
    ShowStatus(tr("saved as %1 (%2, %3)")
                   .arg(file, format == ImageFormat::Png ? QStringLiteral("PNG") : QStringLiteral("BMP"),
                        QLocale::c().formattedDataSize(QFileInfo(name).size(), 1, QLocale::DataSizeSIFormat)));
}

void SteganographyPage::CovertImageSaveAsClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = tr("Save covert image as");
    request.fileName = ui.OpenFileNameEdit->text() + QStringLiteral(".7.png");
    request.filter = SavePictureFilter();
    request.defaultSuffix = QStringLiteral("png");
    const QString name = AskFileName(&m_form, request);
    if (name.isEmpty())
        return;
    if (!m_covert) {
        ShowMessage(&m_form, tr(kNoImageToSave));
        return;
    }
    const BusyCursor busy(m_covert->PixelCount(), TVelbrantMainForm::SavePixelsIn100Ms);
    const SaveResult saved = SavePictureByExtension(*m_covert, name);
    if (!saved.ok)
        ShowErrorReport(&m_form, CoreWords::cannotSave(saved.name, saved.problem));
}

bool SteganographyPage::ConfirmDiscard()
{
    if (!m_session.Unsaved())
        return true;
    switch (AskUnsaved(
        &m_form,
        tr("The picture %1 has an Insert or a wipe that is not saved.\rSave it first?").arg(m_session.Name()))) {
    case UnsavedChoice::Save:
        ImageSaveAsClick();
        return !m_session.Unsaved();
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}
