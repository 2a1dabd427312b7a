#include "app/dialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

#include <memory>

std::function<bool(MessageKind, const QString&)> DialogHooks::message;
std::function<QString(const FileDialogRequest&)> DialogHooks::fileName;
std::function<UnsavedChoice(const QString&)> DialogHooks::unsaved;
std::function<SaveResult(const Picture&, const QString&, ImageFormat, const SaveCheck&)> DialogHooks::savePicture;

namespace {

// Messages keep CR between their lines; a label breaks lines only at LF.
QString DisplayText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

std::unique_ptr<QMessageBox> MakeBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, QStringLiteral("Velbrant"), DisplayText(text), buttons, parent);
    // File names may hold "<"; never read them as markup.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(defaultButton);
    return box;
}

int RunBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons,
           QMessageBox::StandardButton defaultButton)
{
    return MakeBox(parent, icon, text, buttons, defaultButton)->exec();
}

// The text as given, already in the user's language. True: the box's Yes, or the recorder's answer in a test.
bool Show(QWidget* parent, MessageKind kind, QMessageBox::Icon icon, const QString& text,
          QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (DialogHooks::message)
        return DialogHooks::message(kind, text);
    return RunBox(parent, icon, text, buttons, defaultButton) == QMessageBox::Yes;
}

} // namespace

void ShowMessage(QWidget* parent, const QString& text)
{
    Show(parent, MessageKind::Information, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowErrorReport(QWidget* parent, const QString& text)
{
    Show(parent, MessageKind::Critical, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool AskQuestion(QWidget* parent, const QString& text)
{
    return Show(parent, MessageKind::Question, QMessageBox::NoIcon, text, QMessageBox::Yes | QMessageBox::No,
                QMessageBox::No);
}

std::unique_ptr<QMessageBox> UnsavedQuestionBox(QWidget* parent, const QString& text)
{
    std::unique_ptr<QMessageBox> box =
        MakeBox(parent, QMessageBox::NoIcon, text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                QMessageBox::Save);
    // Qt's own captions of these three have no Alt letters.
    box->button(QMessageBox::Save)->setText(QCoreApplication::translate("UnsavedQuestion", "&Save"));
    box->button(QMessageBox::Discard)->setText(QCoreApplication::translate("UnsavedQuestion", "&Discard"));
    box->button(QMessageBox::Cancel)->setText(QCoreApplication::translate("UnsavedQuestion", "&Cancel"));
    return box;
}

UnsavedChoice AskUnsaved(QWidget* parent, const QString& text)
{
    if (DialogHooks::unsaved)
        return DialogHooks::unsaved(text);
    switch (UnsavedQuestionBox(parent, text)->exec()) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    default:
        return UnsavedChoice::Cancel;
    }
}

SaveResult SavePictureFile(const Picture& picture, const QString& path, ImageFormat format, const SaveCheck& check)
{
    if (DialogHooks::savePicture)
        return DialogHooks::savePicture(picture, path, format, check);
    return SavePicture(picture, path, format, ExistingFile::Replace, check);
}

QString SavePictureFilter()
{
    return QCoreApplication::translate("PictureDialogs", "PNG image (*.png)") + QStringLiteral(";;") +
           QCoreApplication::translate("PictureDialogs", "BMP image (*.bmp)");
}

QString OpenPictureFilter()
{
    return PictureFileFilter(QCoreApplication::translate("PictureDialogs", "Pictures"),
                             QCoreApplication::translate("PictureDialogs", "All files"));
}

namespace {

// "PNG image (*.png)" gives "png"; a filter of several patterns or none gives nothing.
QString SuffixOfFilter(const QString& filter)
{
    static const QRegularExpression single(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)$"));
    const QRegularExpressionMatch match = single.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& request)
{
    auto dialog = std::make_unique<QFileDialog>(parent, request.title);
    dialog->setFileMode(request.mode == FileDialogRequest::Mode::Open ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile);
    dialog->setAcceptMode(request.mode == FileDialogRequest::Mode::Open ? QFileDialog::AcceptOpen
                                                                        : QFileDialog::AcceptSave);
    if (!request.filter.isEmpty())
        dialog->setNameFilter(request.filter);
    if (!request.defaultSuffix.isEmpty()) {
        dialog->setDefaultSuffix(request.defaultSuffix);
        // A name typed without an extension is saved in the format the user picked.
        QFileDialog* shown = dialog.get();
        QObject::connect(shown, &QFileDialog::filterSelected, shown, [shown](const QString& filter) {
            if (const QString suffix = SuffixOfFilter(filter); !suffix.isEmpty())
                shown->setDefaultSuffix(suffix);
        });
    }
    if (!request.directory.isEmpty())
        dialog->setDirectory(request.directory);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}

QString AskFileName(QWidget* parent, const FileDialogRequest& request)
{
    if (DialogHooks::fileName)
        return DialogHooks::fileName(request);
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, request);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}
