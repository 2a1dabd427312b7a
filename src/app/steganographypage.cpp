#include "app/steganographypage.h"

#include "analysis/detectability.h"
#include "app/VelbrantMainForm.h"
#include "app/busycursor.h"
#include "app/corewords.h"
#include "app/dialogs.h"
#include "app/diarypage.h"
#include "app/pictureviews.h"
#include "app/steganowords.h"
#include "app/warningcolour.h"
#include "app/windowtext.h"
#include "crypto/VCblockciphers.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "password/localeseparators.h"
#include "stegano/replace.h"
#include "stegano/wipes.h"
#include "ui_VelbrantMainForm.h"
#include "workflow/hide.h"
#include "workflow/keys.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>

#include <optional>
#include <utility>

namespace {

// Remembered across runs: a hider who chose it once wants it every time.
const char* const kHarderToDetectKey = "Steganography/HarderToDetect";

QString PictureSummary(const Picture& picture)
{
    return TVelbrantMainForm::tr("%1 x %2 pixels").arg(picture.Width()).arg(picture.Height());
}

} // namespace

SteganographyPage::SteganographyPage(Ui::TVelbrantMainForm& ui, TVelbrantMainForm& form, DiaryPage& diary,
                                     PictureViews& views, std::function<void()> stateChanged)
    : ui(ui), m_form(form), m_diary(diary), m_views(views), m_stateChanged(std::move(stateChanged))
{
}

SteganographyPage::~SteganographyPage() = default;

void SteganographyPage::Start()
{
    m_covert.reset();
    ui.HarderToDetect->setChecked(QSettings().value(QString::fromLatin1(kHarderToDetectKey), false).toBool());
}

void SteganographyPage::RememberHarderToDetect(bool harder)
{
    QSettings().setValue(QString::fromLatin1(kHarderToDetectKey), harder);
}

SteganoMethod SteganographyPage::SelectedMethod() const
{
    if (ui.SteganoAlgorithmNaive->isChecked())
        return SteganoMethod::Naive;
    return ui.SteganoAlgorithmAdaptive->isChecked() ? SteganoMethod::Adaptive : SteganoMethod::RandomX;
}

KeyMaterial SteganographyPage::SteganoKeyMaterial()
{
    return SteganoKey(
        ui.UsePasswordCheckBox->isChecked(),
        [this] {
            m_diary.CalculatePassword();
            return m_diary.PasswordDigest();
        },
        QSettings());
}

std::vector<KeyMaterial> SteganographyPage::OtherKnownSteganoKeys()
{
    const bool usePassword = ui.UsePasswordCheckBox->isChecked();
    std::optional<KeyMaterial> diaryKey;
    if (!usePassword) {
        // The default diary's key is left out: an untouched diary shows no password, and looking would compute one.
        const char separator = LocaleDateSeparator();
        const DiaryModel& diary = m_diary.Model();
        DiaryModel fresh;
        fresh.startUp(diary.calendar());
        PasswordResult current = ::CalculatePassword(diary.values(), m_diary.StateText(), separator);
        PasswordResult untouched = ::CalculatePassword(fresh.values(), fresh.stateLines(), separator);
        const bool isDefault = current.digest == untouched.digest;
        SecureWipe(current.digest.data(), current.digest.size());
        SecureWipe(untouched.digest.data(), untouched.digest.size());
        if (!isDefault) {
            m_diary.CalculatePassword();
            diaryKey = m_diary.PasswordDigest();
        }
    }
    std::vector<KeyMaterial> keys = OtherKnownKeys(usePassword, NoPasswordKey(QSettings()), diaryKey);
    if (diaryKey)
        SecureWipe(diaryKey->data(), diaryKey->size());
    return keys;
}

void SteganographyPage::SetOpenImagePicture(Picture picture)
{
    const Picture former = m_session.Replace(std::move(picture)); // lives until the view shows the new one
    m_views.ShowWords(ui.OpenImage, m_session.Current());
    UpdateCapacityLine();
}

void SteganographyPage::RenderCovertImage()
{
    RenderCovertImageOf(ui.RedPlane->isChecked(), ui.GreenPlane->isChecked(), ui.BluePlane->isChecked(),
                        ui.ColourCheckBox->isChecked(), m_session.Current(), *m_covert);
    // Drawn from the covert picture's own words: every refresh renders it anew and shows it at once.
    m_views.ShowWords(ui.CovertImage, *m_covert);
}

void SteganographyPage::OpenFileNameBrowseClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = tr("Open picture");
    request.directory = m_pictureFolder;
    request.filter = OpenPictureFilter();
    // The picture last loaded is offered again when it lies where the dialog opens.
    const QString loaded = ui.OpenFileNameEdit->text();
    if (m_pictureFolder.isEmpty() || QFileInfo(loaded).absolutePath() == m_pictureFolder)
        request.fileName = loaded;
    const QString name = AskFileName(&m_form, request);
    if (name.isEmpty())
        return;
    // Also after a file that does not load: the user goes on choosing in that folder.
    RememberFolder(m_pictureFolder, name);
    OpenFileNameEditAcceptFileName(name);
}

void SteganographyPage::OpenFileNameEditAcceptFileName(const QString& fileName)
{
    if (!ConfirmDiscard())
        return;
    BusyCursor busy;
    LoadResult loaded = LoadPicture(fileName);
    if (!loaded.ok) {
        busy.Release();
        ShowErrorReport(&m_form, CoreWords::cannotLoad(loaded.name, loaded.problem));
        return;
    }
    m_session.ForgetInsert();
    SetOpenImagePicture(std::move(loaded.picture));
    // Into the covert picture already there when the size is the same: a fresh 24-megapixel one costs more to fault
    // in than to render.
    if (!m_covert)
        m_covert = std::make_unique<Picture>();
    RenderCovertImage();
    m_session.SetFile(QFileInfo(fileName).fileName(), fileName);
    SetUnsaved(false);
    // The picture is what the user asked for; a found message may send them on to its page.
    ui.MainNotebook->setCurrentWidget(ui.SteganographySheet);
    ui.SteganographyPageControl->setCurrentWidget(ui.OpenImageSheet);
    ui.OpenFileNameEdit->setText(fileName);
    const ExtractOutcome found = FindMessage();
    busy.Release();

    // The name, the title and the status bar tell of this picture before a found-message box speaks of it.
    QStringList status{
        tr("Loaded %1: %2, %3")
            .arg(m_session.Name(), PictureSummary(m_session.Current()), QString::fromLatin1(loaded.format).toUpper())};
    if (loaded.transparencyDropped)
        status << tr("transparency dropped");
    if (loaded.sixteenBitRounded)
        status << tr("16-bit values rounded to 8");
    status << m_extractStatus;
    ShowStatus(status.join(QStringLiteral("; ")));
    ShowFoundMessage(found, true);
}

void SteganographyPage::OpenFileNameEditReturnPressed()
{
    const QString typed = ui.OpenFileNameEdit->text();
    if (typed.trimmed().isEmpty())
        return;
    OpenFileNameEditAcceptFileName(typed);
    // A name that did not load leaves the field naming the picture that is shown.
    if (m_session.Path() != typed)
        ui.OpenFileNameEdit->setText(m_session.Path());
}

void SteganographyPage::SteganoInsertClick()
{
    std::string message;
    int flag = kPlainTextMessage;
    if (ui.UseEncryptedTextCheckBox->isChecked()) {
        CipherBytesOutcome cipher = CipherBytesToHide(ToUtf8(MemoText(ui.EncryptedText)));
        if (!cipher.ok) {
            ShowMessage(&m_form, CoreWords::notCipherText());
            return;
        }
        message = std::move(cipher.bytes);
        flag = kEncryptedMessage;
    } else {
        message = ToUtf8(MemoText(ui.OpenText));
    }
    KeyMaterial key = SteganoKeyMaterial();
    const SteganoMethod method = SelectedMethod();
    const Picture& picture = m_session.Current();
    const auto n = static_cast<int64_t>(message.size());
    if (const std::optional<int64_t> recommended = AboveRecommended(picture.Width(), picture.Height(), n, method);
        recommended && !AskQuestion(&m_form, SteganoWords::aboveRecommendedQuestion(*recommended)))
        return;
    std::optional<BusyCursor> busy;
    busy.emplace(picture.PixelCount(), TVelbrantMainForm::InsertPixelsIn100Ms);
    // Refused before the question about an old message: there would be nothing to replace it with.
    if (const InsertRefusal refusal = InsertRefusalFor(picture, n, method); refusal.Refused()) {
        busy->Release();
        ShowMessage(&m_form, SteganoWords::insertRefusal(refusal));
        return;
    }
    const bool harder = ui.HarderToDetect->isChecked();
    HideRequest request{{std::move(message), flag, method, key}, OtherKnownSteganoKeys(), harder};
    SecureWipe(key.data(), key.size());
    // A message the load would find first, or whose bits would stay behind, would shadow the new one; an old one
    // under another key the window knows would stay readable to whoever holds that key.
    std::vector<HiddenMessage> inTheWay = MessagesInTheWayOf(picture, request, &m_session.Looked());
    const auto wipeKeys = qScopeGuard([&] {
        request.message.Wipe();
        for (KeyMaterial& other : request.otherKeys)
            SecureWipe(other.data(), other.size());
        for (HiddenMessage& old : inTheWay)
            SecureWipe(old.key.data(), old.key.size());
    });
    if (!inTheWay.empty()) {
        busy->Release();
        if (!AskQuestion(&m_form, SteganoWords::replaceQuestion(inTheWay)))
            return;
        busy.reset();
        busy.emplace(picture.PixelCount(), TVelbrantMainForm::InsertPixelsIn100Ms);
    }
    InsertOutcome outcome = Hide(picture, request, inTheWay);
    if (!outcome.ok) {
        busy->Release();
        ShowMessage(&m_form, SteganoWords::insertRefusal(outcome.refusal));
        return;
    }
    SetOpenImagePicture(std::move(outcome.picture));
    m_session.RecordInsert(request.message);
    SetUnsaved(true);
    // The user's first question after hiding: can someone else tell?
    const Picture& inserted = m_session.Current();
    const Detectability seen = AnalyseWords(inserted.Words().data(), inserted.Width(), inserted.Height());
    busy->Release();
    ShowStatus(tr("inserted %1 bytes with %2; not saved yet").arg(n).arg(SteganoWords::methodName(method)));
    // Each part in the user's language on its own: the joined text is no message the translation knows.
    QString verdict = CoreWords::verdict(seen) + QLatin1Char('.');
    if (harder || method == SteganoMethod::Adaptive) {
        // The detectors of lowest-bit replacement do not see +1 or -1 steps; a trained one does, and
        // "untouched" would promise what it cannot.
        const int64_t largest = LargestMessage(inserted.Width(), inserted.Height(), SteganoMethod::RandomX);
        const QString trained =
            CoreWords::trainedDetector(largest > 0 ? static_cast<double>(n) / largest : 1.0,
                                       method == SteganoMethod::Adaptive ? TrainedAgainst::Adaptive
                                                                         : TrainedAgainst::HarderToDetect) +
            QLatin1Char('.');
        verdict = seen.verdict == Verdict::Untouched ? trained : verdict + QLatin1Char('\r') + trained;
    }
    ShowMessage(&m_form, SteganoWords::inserted(outcome.share) + QLatin1Char('\r') + verdict);
}

void SteganographyPage::SteganoExtractButtonClick()
{
    RunExtract(false);
}

void SteganographyPage::RunExtract(bool quiet)
{
    ShowFoundMessage(FindMessage(), quiet);
}

ExtractOutcome SteganographyPage::FindMessage()
{
    // Making the Random X key may compute the password: that belongs to the Random X attempt, made only when Naive
    // found nothing.
    ExtractOutcome outcome = ::RunExtract(
        m_session.Current(), [this] { return SteganoKeyMaterial(); }, &m_session.Looked());
    m_extractStatus = outcome.found ? tr("found a %1 message of %2 bytes")
                                          .arg(SteganoWords::methodName(outcome.method))
                                          .arg(outcome.text.size())
                                    : tr("no message found");
    return outcome;
}

void SteganographyPage::ShowFoundMessage(const ExtractOutcome& outcome, bool quiet)
{
    if (!outcome.found) {
        if (!quiet)
            ShowMessage(&m_form, SteganoWords::nothingFound(outcome));
        return;
    }
    ShowMessage(&m_form, SteganoWords::found(outcome.flag, outcome.share));
    if (outcome.flag == kEncryptedMessage) {
        ReplaceMemoText(ui.EncryptedText, FromUtf8(PrintableCipherText(outcome.text)));
        ui.MainNotebook->setCurrentWidget(ui.EncryptionSheet);
    } else if (outcome.flag == kPlainTextMessage) {
        ReplaceMemoText(ui.OpenText, FromUtf8(outcome.text));
        ui.MainNotebook->setCurrentWidget(ui.OpenTextSheet);
    }
}

void SteganographyPage::MakeSelectedMethodTheTabStop()
{
    // One Tab stop for the group, as radio groups have: the arrow keys choose within it.
    for (QRadioButton* item : ui.SteganoAlgorithmSelection->findChildren<QRadioButton*>())
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void SteganographyPage::SteganoAlgorithmSelectionClick()
{
    // Naive positions take no key: a password would only pretend to protect the message.
    if (SelectedMethod() == SteganoMethod::Naive)
        ui.UsePasswordCheckBox->setChecked(false);
    m_stateChanged();
}

template <typename Wipe>
void SteganographyPage::WipeCarrierBits(Wipe&& wipe, std::size_t pixelsIn100Ms, const QString& status)
{
    BusyCursor busy(m_session.Current().PixelCount(), pixelsIn100Ms);
    WipeOutcome outcome = wipe();
    if (!outcome.ok) {
        busy.Release();
        ShowMessage(&m_form, SteganoWords::noImageToClear());
        return;
    }
    SetOpenImagePicture(std::move(outcome.picture));
    m_session.ForgetInsert();
    SetUnsaved(true);
    ShowStatus(status);
}

void SteganographyPage::ClearToZeroClick()
{
    WipeCarrierBits([this] { return ClearToZeroCommand(m_session.Current()); },
                    TVelbrantMainForm::ClearToZeroPixelsIn100Ms, tr("carrier bits cleared to zero; not saved yet"));
}

void SteganographyPage::RandomClearButtonClick()
{
    WipeCarrierBits(
        [this] {
            return RandomClearCommand(m_session.Current(), GeneralRandomSource(), ui.HarderToDetect->isChecked());
        },
        TVelbrantMainForm::RandomClearPixelsIn100Ms, tr("carrier bits randomly cleared; not saved yet"));
}

void SteganographyPage::RedPlaneChange()
{
    if (!m_covert)
        return;
    const Picture& picture = m_session.Current();
    const BusyCursor busy(picture.PixelCount(), TVelbrantMainForm::CovertPixelsIn100Ms);
    RenderCovertImage();
    // Only this page shows it, so a load or an Insert leaves it to be made here.
    const Detectability d = AnalyseWords(picture.Words().data(), picture.Width(), picture.Height());
    ui.Detectability->setText(tr("Detectability: %1").arg(CoreWords::detectabilitySummary(d)));
}

void SteganographyPage::SteganographyPageControlChange(int index)
{
    if (ui.SteganographyPageControl->widget(index) == ui.CovertImageSheet)
        RedPlaneChange();
}

void SteganographyPage::SetUnsaved(bool unsaved)
{
    m_session.SetUnsaved(unsaved);
    m_stateChanged();
}

void SteganographyPage::ShowStatus(const QString& text)
{
    ui.StatusBar->showMessage(text);
}

void SteganographyPage::UpdateCapacityLine()
{
    int64_t n = 0;
    bool cipherText = true;
    if (ui.UseEncryptedTextCheckBox->isChecked()) {
        const CipherBytesOutcome cipher = CipherBytesToHide(ToUtf8(MemoText(ui.EncryptedText)));
        cipherText = cipher.ok;
        n = static_cast<int64_t>(cipher.bytes.size());
    } else {
        n = MemoText(ui.OpenText).toUtf8().size();
    }
    const Picture& picture = m_session.Current();
    CapacityReport report = DescribeCapacity(picture.Width(), picture.Height(), n, SelectedMethod());
    QStringList lines = SteganoWords::capacity(report);
    if (!cipherText) {
        lines.last() = tr("Message: the Encryption page holds no encrypted text");
        report.fits = false;
    }
    ui.CapacityLabel->setText(lines.join(QLatin1Char('\n')));
    ui.CapacityLabel->setProperty("warning", !report.fits);
    QPalette palette = ui.CapacityLabel->parentWidget()->palette();
    if (!report.fits)
        palette.setColor(QPalette::WindowText, WarningTextColour(palette.color(QPalette::Window)));
    ui.CapacityLabel->setPalette(palette);
}
