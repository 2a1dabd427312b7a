#include "app/VelbrantMainForm.h"

#include "analysis/detectability.h"
#include "app/about.h"
#include "app/coremessages.h"
#include "app/dialogs.h"
#include "app/diarycaptions.h"
#include "app/firstplacement.h"
#include "app/warningcolour.h"
#include "crypto/VCblockciphers.h"
#include "crypto/base64.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "password/diary.h"
#include "password/localeseparators.h"
#include "password/statefile.h"
#include "settings/settings.h"
#include "stegano/commands.h"
#include "stegano/replace.h"
#include "stegano/wipes.h"
#include "ui_VelbrantMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int kChecksumTagBase = 1000;
constexpr int kCalendarPageIndex = 3;

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

QFont PixelFont(const QString& family, QFont::StyleHint hint, int pixels)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixels);
    return font;
}

// The memo's text as it stands. toPlainText() turns no-break spaces into spaces and line separators into line
// feeds, so the bytes encrypted or hidden would not be those of the text the user sees.
QString MemoText(const QPlainTextEdit* memo)
{
    QString text = memo->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// The folder of a name chosen in a dialog, where the next dialog of its kind opens.
void RememberFolder(QString& folder, const QString& chosen)
{
    const QFileInfo info(chosen);
    if (info.absoluteDir().exists())
        folder = info.absolutePath();
}

const char* const kNoImageToSave =
    QT_TRANSLATE_NOOP("TVelbrantMainForm", "There is no image to save\rPlease load an image first.");
// Remembered across runs: a hider who chose it once wants it every time.
const char* const kHarderToDetectKey = "Steganography/HarderToDetect";

// The busy cursor for as long as a command works on a picture; a box the command shows takes it down first.
class BusyCursor
{
public:
    // For a wait of unknown length: shown at once.
    BusyCursor() { Show(); }
    // Shown only for work of about 100 ms or more: a cursor that flashes during a quick command tells nothing. The
    // window has one thread, which cannot raise a cursor 100 ms into a wait it is busy with, so the size of the work
    // stands in for its length.
    BusyCursor(std::size_t pixels, std::size_t pixelsIn100Ms)
    {
        if (pixels >= pixelsIn100Ms)
            Show();
    }
    ~BusyCursor() { Release(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    void Release()
    {
        if (m_set)
            QApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    void Show()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_set = true;
        // Paint what is due (where a dialog just closed, the new cursor) before the window stops answering; the
        // user's input waits, so no other command starts meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    bool m_set = false;
};

// The method's name as the window shows it.
QString MethodCaption(SteganoMethod method)
{
    return TranslateCoreMessage(QString::fromLatin1(MethodName(method)));
}

QString PictureSummary(const Picture& picture)
{
    return TVelbrantMainForm::tr("%1 x %2 pixels").arg(picture.Width()).arg(picture.Height());
}

// Replaces the whole text as one edit, so that Undo in the memo brings the former text back.
void ReplaceMemoText(QPlainTextEdit* memo, const QString& text)
{
    QTextCursor cursor(memo->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

} // namespace

// The window library is static: without a reference the linker would leave the icon's resource out.
static void InitResources()
{
    Q_INIT_RESOURCE(velbrant);
}

int TVelbrantMainForm::ClipboardClearDelayMs = 30000;
std::size_t TVelbrantMainForm::ClearToZeroPixelsIn100Ms = 50'000'000;
std::size_t TVelbrantMainForm::RandomClearPixelsIn100Ms = 800'000;
std::size_t TVelbrantMainForm::CovertPixelsIn100Ms = 20'000'000;
std::size_t TVelbrantMainForm::SavePixelsIn100Ms = 800'000;

template <typename Handler> void TVelbrantMainForm::Guard(Handler&& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // A picture copy larger than the system gives: said in words, not as "std::bad_alloc".
        ShowErrorReport(this, tr("Not enough memory to finish this command."));
    } catch (const std::exception& error) {
        ShowErrorReport(this, QString::fromUtf8(error.what()));
    }
}

TVelbrantMainForm::TVelbrantMainForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TVelbrantMainForm>()), VC_rijndael(std::make_unique<TVC_rijndael>()),
      VC_twofish(std::make_unique<TVC_twofish>()), VC_serpent(std::make_unique<TVC_serpent>())
{
    InitResources();
    ui->setupUi(this);
    m_caption = windowTitle();
    m_diary.setCaption(ToUtf8(m_caption));
    m_clipboardTimer = new QTimer(this);
    m_clipboardTimer->setObjectName(QStringLiteral("ClipboardTimer"));
    m_clipboardTimer->setInterval(1000);
    connect(m_clipboardTimer, &QTimer::timeout, this, [this] { ClipboardTick(); });
    for (TVC_blockcipher* cipher :
         {static_cast<TVC_blockcipher*>(VC_rijndael.get()), static_cast<TVC_blockcipher*>(VC_twofish.get()),
          static_cast<TVC_blockcipher*>(VC_serpent.get())})
        cipher->SetCipherMode(cmCFBblock);

    // What the form description cannot say: pixel fonts and the password items of the table.
    const QFont memoFont = PixelFont(QStringLiteral("Monospace"), QFont::Monospace, 15);
    for (QPlainTextEdit* memo : {ui->OpenText, ui->EncryptedText, ui->CodesMemo})
        memo->setFont(memoFont);
    ui->VelbrantAboutLabel->setFont(PixelFont(QStringLiteral("Sans"), QFont::SansSerif, 21));
    ui->StatusBar->setFont(PixelFont(QStringLiteral("Sans"), QFont::SansSerif, 16));
    ui->VelbrantImage->setPixmap(QPixmap(QStringLiteral(":/velbrant.png")));
    CreatePasswordItems();
    CreateShortcuts();
    DescribeControls();

    Guard([this] { FormCreate(); });
}

TVelbrantMainForm::~TVelbrantMainForm()
{
    FormDestroy();
}

void TVelbrantMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Moved to a screen of another density, the views keep their pixels.
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] { MatchViewsToScreen(); });
    if (const QScreen* where = screen()) {
        // A scaled screen may hold fewer units than the designed size: the window shrinks to fit rather than open
        // with its tabs or status bar off the screen.
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        const FirstPlacement place = PlaceFirst(size(), minimumSize(), frame, where->availableGeometry());
        setMinimumSize(place.minimum);
        resize(place.size);
        move(place.topLeft);
    }
}

void TVelbrantMainForm::CreatePasswordItems()
{
    QGridLayout* const grids[kDiaryPageCount] = {ui->WellBeingBoxes, ui->WeatherBoxes, ui->ParkBoxes,
                                                 ui->CalendarBoxes,  ui->GardenBoxes,  ui->NewsBoxes};
    // The calendar page shares its width with the calendar.
    const int columns[kDiaryPageCount] = {3, 3, 3, 2, 3, 3};
    // Items that sit beside a fixed control of their page rather than in the page's columns.
    const std::map<std::string_view, std::pair<QBoxLayout*, int>> placed = {
        {"Temperature", {ui->TemperatureRow, 1}},
        {"Fahrenheit", {ui->FahrenheitRow, 0}},
        {"UseCalendar", {ui->Checksum4Row, 0}},
        {"HowMany", {ui->HowManyRow, 1}},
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
        QWidget* page = ui->PasswordNotebook->widget(item.page);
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
    ui->FahrenheitRow->addStretch();
    for (int page = 0; page < kDiaryPageCount; ++page)
        ui->PasswordNotebook->setTabText(page, DiaryPageTab(page));

    Fahrenheit = findChild<QCheckBox*>(QStringLiteral("Fahrenheit"));
    UseCalendar = findChild<QCheckBox*>(QStringLiteral("UseCalendar"));
    Temperature = findChild<QSpinBox*>(QStringLiteral("Temperature"));
    HowMany = findChild<QSpinBox*>(QStringLiteral("HowMany"));

    // Tab order of each page from the tab positions; the calendar comes first on its page.
    std::vector<std::vector<std::pair<int, QWidget*>>> tabOrder(kDiaryPageCount);
    tabOrder[kCalendarPageIndex].emplace_back(0, ui->Calendar);
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const PasswordItem& item = kPasswordItems[static_cast<std::size_t>(i)];
        tabOrder[static_cast<std::size_t>(item.page)].emplace_back(item.tabPosition,
                                                                   m_items[static_cast<std::size_t>(i)]);
    }
    // Tab runs from the phrase through the pages' items and the state controls, then to the password fields.
    std::vector<QWidget*> chain{ui->CommonPhrase, static_cast<QWidget*>(ui->PasswordNotebook->tabBar())};
    for (auto& order : tabOrder) {
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [position, widget] : order)
            chain.push_back(widget);
    }
    chain.insert(chain.end(),
                 {ui->DefaultStateButton, ui->ImportState, ui->ExportStateButton, ui->SaveStateButton,
                  ui->LoadStateButton, ui->CodesMemo, ui->PasswdEdit, ui->CopyPasswordToClipboard, ui->PasswdHexEdit});
    for (std::size_t k = 1; k < chain.size(); ++k)
        QWidget::setTabOrder(chain[k - 1], chain[k]);
}

void TVelbrantMainForm::CreateShortcuts()
{
    // Actions of the window itself, with no menu: their keys work whichever page is shown.
    const auto add = [this](const char* name, QKeySequence::StandardKey standard, const QKeySequence& key,
                            std::function<void()> handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        // The desktop's own keys for the command, and the usual one wherever the desktop has none.
        QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
        if (!keys.contains(key))
            keys.prepend(key);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { Guard(handler); });
        addAction(action);
    };
    add("OpenPictureAction", QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { OpenFileNameBrowseClick(); });
    add("SavePictureAction", QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { ImageSaveAsClick(); });
    add("QuitAction", QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    add("FitViewsAction", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetViewsFit(true); });
    add("ActualSizeViewsAction", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_1),
        [this] { SetViewsFit(false); });
    add("AboutAction", QKeySequence::HelpContents, QKeySequence(Qt::Key_F1),
        [this] { ui->MainNotebook->setCurrentWidget(ui->AboutSheet); });
}

void TVelbrantMainForm::FormCreate()
{
    CovertBitmap.reset();
    StateList = std::make_unique<StateLines>();
    const QDateTime now = QDateTime::currentDateTime();
    ui->Calendar->setSelectedDate(now.date());
    m_calendarTime = now.time();
    m_diary.setCalendar(CalendarDayNumber());
    m_diary.setTemperature(Temperature->value());
    m_diary.setHowMany(HowMany->value());
    TakeSpinTextsIntoDiary();
    m_diary.setCommonPhrase(ToUtf8(ui->CommonPhrase->text()));
    ui->HarderToDetect->setChecked(QSettings().value(QString::fromLatin1(kHarderToDetectKey), false).toBool());
    // From here on a change of a control runs its handler; setting the calendar above ran none.
    ConnectHandlers();
    MakeDefaultState();
    ui->VelbrantAboutLabel->setText(tr("Velbrant Reva steganography program"));
    ui->CodesMemo->setReadOnly(true);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        bool isNumber = false;
        const int tag = edit->property("Tag").toInt(&isNumber);
        if (isNumber && tag >= kChecksumTagBase && tag <= kChecksumTagBase + 9)
            ChecksumEdits[static_cast<std::size_t>(tag - kChecksumTagBase)] = edit;
    }
    ApplyState();
    LoadAboutText();
}

void TVelbrantMainForm::FormDestroy()
{
    StateList.reset();
    CovertBitmap.reset();
    SecureWipe(PasswordDigest.data(), PasswordDigest.size());
    m_looked.Forget([](void* data, std::size_t size) { SecureWipe(data, size); });
}

void TVelbrantMainForm::ConnectHandlers()
{
    // The bar cuts a long message at its edge; the whole of it stays one hover away.
    connect(ui->StatusBar, &QStatusBar::messageChanged, ui->StatusBar, &QWidget::setToolTip);
    connect(ui->MainNotebook, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([&] { MainNotebookChange(index); }); });
    connect(ui->PasswordNotebook, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([&] { PasswordNotebookChange(index); }); });
    for (QWidget* control : m_items) {
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            if (box == Fahrenheit)
                connect(box, &QCheckBox::toggled, this, [this] { Guard([this] { FahrenheitChange(); }); });
            else
                connect(box, &QCheckBox::toggled, this, [this] { Guard([this] { PasswdCheckboxChange(); }); });
        }
    }
    // The spin box's own textChanged keeps quiet while the typed text is not yet a number ("-"); its editor
    // reports every change of the text as shown, and the password takes that text.
    connect(Temperature->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
            [this] { Guard([this] { TemperatureChange(); }); });
    connect(HowMany->findChild<QLineEdit*>(), &QLineEdit::textChanged, this,
            [this] { Guard([this] { HowManyChange(); }); });
    // The editor's text changes before the spin box takes the value in: the diary follows the value, and then
    // the text, which a typed "007" keeps.
    connect(Temperature, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_mirroring)
            m_diary.setTemperature(value);
        TakeSpinTextsIntoDiary();
    });
    connect(HowMany, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_mirroring)
            m_diary.setHowMany(value);
        TakeSpinTextsIntoDiary();
    });
    connect(ui->Calendar, &QCalendarWidget::selectionChanged, this, [this] { Guard([this] { CalendarChange(); }); });
    connect(ui->CommonPhrase, &QLineEdit::textChanged, this, [this] { Guard([this] { CommonPhraseChange(); }); });
    connect(ui->CopyPasswordToClipboard, &QPushButton::clicked, this,
            [this] { Guard([this] { CopyPasswordToClipboardClick(); }); });

    connect(ui->DefaultStateButton, &QPushButton::clicked, this,
            [this] { Guard([this] { DefaultStateButtonClick(); }); });
    connect(ui->SaveStateButton, &QPushButton::clicked, this, [this] { Guard([this] { SaveStateButtonClick(); }); });
    connect(ui->LoadStateButton, &QPushButton::clicked, this, [this] { Guard([this] { LoadStateButtonClick(); }); });
    connect(ui->ExportStateButton, &QPushButton::clicked, this,
            [this] { Guard([this] { ExportStateButtonClick(); }); });
    connect(ui->ImportState, &QPushButton::clicked, this, [this] { Guard([this] { ImportStateClick(); }); });

    connect(ui->EncryptButton, &QPushButton::clicked, this, [this] { Guard([this] { EncryptButtonClick(); }); });
    connect(ui->DecryptButton, &QPushButton::clicked, this, [this] { Guard([this] { DecryptButtonClick(); }); });

    connect(ui->OpenFileNameBrowse, &QToolButton::clicked, this,
            [this] { Guard([this] { OpenFileNameBrowseClick(); }); });
    connect(ui->OpenFileNameEdit, &QLineEdit::returnPressed, this,
            [this] { Guard([this] { OpenFileNameEditReturnPressed(); }); });
    connect(ui->SteganoInsert, &QPushButton::clicked, this, [this] { Guard([this] { SteganoInsertClick(); }); });
    connect(ui->SteganoExtractButton, &QPushButton::clicked, this,
            [this] { Guard([this] { SteganoExtractButtonClick(); }); });
    for (QRadioButton* item : ui->SteganoAlgorithmSelection->findChildren<QRadioButton*>()) {
        connect(item, &QRadioButton::toggled, this, [this](bool selected) {
            MakeSelectedMethodTheTabStop();
            if (selected)
                Guard([this] { SteganoAlgorithmSelectionClick(); });
        });
    }
    MakeSelectedMethodTheTabStop();
    connect(ui->ClearToZero, &QPushButton::clicked, this, [this] { Guard([this] { ClearToZeroClick(); }); });
    connect(ui->RandomClearButton, &QPushButton::clicked, this,
            [this] { Guard([this] { RandomClearButtonClick(); }); });
    for (QCheckBox* plane : {ui->RedPlane, ui->GreenPlane, ui->BluePlane, ui->ColourCheckBox})
        connect(plane, &QCheckBox::toggled, this, [this] { Guard([this] { RedPlaneChange(); }); });
    connect(ui->SteganographyPageControl, &QTabWidget::currentChanged, this,
            [this](int index) { Guard([&] { SteganographyPageControlChange(index); }); });
    connect(ui->ImageSaveAs, &QPushButton::clicked, this, [this] { Guard([this] { ImageSaveAsClick(); }); });
    connect(ui->CovertImageSaveAs, &QPushButton::clicked, this,
            [this] { Guard([this] { CovertImageSaveAsClick(); }); });
    connect(ui->HarderToDetect, &QCheckBox::toggled, this,
            [](bool harder) { QSettings().setValue(QString::fromLatin1(kHarderToDetectKey), harder); });

    for (QToolButton* fit : {ui->OpenImageFit, ui->CovertImageFit})
        connect(fit, &QToolButton::clicked, this, [this] { SetViewsFit(true); });
    for (QToolButton* actual : {ui->OpenImageActualSize, ui->CovertImageActualSize})
        connect(actual, &QToolButton::clicked, this, [this] { SetViewsFit(false); });
    for (QScrollArea* area : {ui->OpenImageScrollbox, ui->CovertImageScrollbox})
        area->viewport()->installEventFilter(this);

    // The capacity line follows everything it depends on as the user types and chooses.
    connect(ui->OpenText, &QPlainTextEdit::textChanged, this, [this] { UpdateCapacityLine(); });
    connect(ui->EncryptedText, &QPlainTextEdit::textChanged, this, [this] { UpdateCapacityLine(); });
    connect(ui->UseEncryptedTextCheckBox, &QCheckBox::toggled, this, [this] { UpdateCapacityLine(); });
    for (QRadioButton* item : ui->SteganoAlgorithmSelection->findChildren<QRadioButton*>())
        connect(item, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected)
                UpdateCapacityLine();
        });
    UpdateCapacityLine();

    // A picture file dropped on a text field loads like one dropped anywhere else on the window.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->acceptDrops())
            widget->installEventFilter(this);
    }
}

void TVelbrantMainForm::LoadAboutText()
{
    ui->AboutMemo->setPlainText(FromUtf8(BuiltInAboutText(*VC_rijndael)));
}

// ---- Main notebook

void TVelbrantMainForm::MainNotebookChange(int index)
{
    const QWidget* page = ui->MainNotebook->widget(index);
    if (page == ui->PasswordSheet)
        ui->CommonPhrase->setFocus();
    else if (page == ui->OpenTextSheet)
        ui->OpenText->setFocus();
    else if (page == ui->EncryptionSheet)
        ui->EncryptButton->setFocus();
}

// ---- Password pages

void TVelbrantMainForm::PasswordNotebookChange(int index)
{
    ui->CommonPhrase->setFocus();
    if (index == kSettingsPageIndex) {
        BuildStateText();
        ShowStateInMemo();
    }
}

void TVelbrantMainForm::PasswdCheckboxChange()
{
    if (!m_mirroring)
        TakeTicksIntoDiary();
    PasswordPageChecksumCalculate(ui->PasswordNotebook->currentIndex());
    ShowPassword();
}

void TVelbrantMainForm::FahrenheitChange()
{
    if (!m_mirroring) {
        m_diary.setTemperature(Temperature->value());
        m_diary.setChecked(FindPasswordItem("Fahrenheit"), Fahrenheit->isChecked());
    }
    MirrorTemperature();
    PasswdCheckboxChange();
    ShowPassword();
}

void TVelbrantMainForm::MirrorTemperature()
{
    const QScopedValueRollback<bool> mirroring(m_mirroring, true);
    ui->TempScale->setText(QString::fromUtf8(m_diary.temperatureScale()));
    // Minimum first, then maximum: a value outside the new range moves to its nearer end.
    Temperature->setMinimum(m_diary.temperatureMinimum());
    Temperature->setMaximum(m_diary.temperatureMaximum());
    Temperature->setValue(m_diary.temperature());
}

void TVelbrantMainForm::TakeTicksIntoDiary()
{
    // Fahrenheit has its own handler: it converts the temperature as it goes.
    for (int i = 0; i < kPasswordItemCount; ++i) {
        const auto* box = qobject_cast<const QCheckBox*>(m_items[static_cast<std::size_t>(i)]);
        if (box && box != Fahrenheit)
            m_diary.setChecked(i, box->isChecked());
    }
}

// The text as shown, also while the window mirrors the diary: the spin edit writes a number its own way.
void TVelbrantMainForm::TakeSpinTextsIntoDiary()
{
    m_diary.setTemperatureText(ToUtf8(Temperature->text()));
    m_diary.setHowManyText(ToUtf8(HowMany->text()));
}

void TVelbrantMainForm::TemperatureChange()
{
    TakeSpinTextsIntoDiary();
    ShowPassword();
}

void TVelbrantMainForm::HowManyChange()
{
    TakeSpinTextsIntoDiary();
    ShowPassword();
}

// The calendar and the phrase are taken in as the controls hold them also while the window mirrors the diary: the
// calendar keeps its own date range and whole milliseconds.
void TVelbrantMainForm::CalendarChange()
{
    m_diary.setCalendar(CalendarDayNumber());
    ShowPassword();
}

void TVelbrantMainForm::CommonPhraseChange()
{
    m_diary.setCommonPhrase(ToUtf8(ui->CommonPhrase->text()));
    ShowPassword();
}

void TVelbrantMainForm::CopyPasswordToClipboardClick()
{
    ShowPassword();
    // Selected from the end back to the start, so that the field goes on showing the beginning.
    const int length = static_cast<int>(ui->PasswdEdit->text().size());
    ui->PasswdEdit->setSelection(length, -length);
    QGuiApplication::clipboard()->setText(ui->PasswdEdit->selectedText());
    KeepOnClipboardForAWhile(ui->PasswdEdit->selectedText(), tr("password"));
}

void TVelbrantMainForm::PasswordPageChecksumCalculate(int pageIndex)
{
    if (pageIndex < 0 || pageIndex >= static_cast<int>(ChecksumEdits.size()))
        return;
    QLineEdit* edit = ChecksumEdits[static_cast<std::size_t>(pageIndex)];
    if (!edit)
        return;
    edit->setText(QString::number(PageChecksum(pageIndex, m_diary.values())));
}

QString TVelbrantMainForm::CalculatePassword()
{
    PasswordDigest.fill(0);
    PasswordResult result = ::CalculatePassword(m_diary.values(), *StateList, LocaleDateSeparator());
    PasswordDigest = result.digest;
    SecureWipe(result.digest.data(), result.digest.size());
    ui->PasswdHexEdit->setText(QString::fromStdString(result.hex));
    // 64 digits do not fit the field: show where they begin.
    ui->PasswdHexEdit->setCursorPosition(0);
    return QString::fromStdString(result.password);
}

void TVelbrantMainForm::ShowPassword()
{
    ui->PasswdEdit->setText(CalculatePassword());
    ui->PasswdEdit->setCursorPosition(0);
}

std::string TVelbrantMainForm::GetPasswordCode(int itemIndex) const
{
    return ::GetPasswordCode(*StateList, kPasswordItems[static_cast<std::size_t>(itemIndex)].name);
}

double TVelbrantMainForm::CalendarDayNumber() const
{
    const QDate date = ui->Calendar->selectedDate();
    return DayNumberFromDateTime(date.year(), date.month(), date.day(), m_calendarTime.hour(), m_calendarTime.minute(),
                                 m_calendarTime.second(), m_calendarTime.msec());
}

void TVelbrantMainForm::SetCalendarDayNumber(double dayNumber)
{
    const CivilDateTime when = DateTimeFromDayNumber(dayNumber);
    m_calendarTime = QTime(when.hour, when.minute, when.second, when.msec);
    ui->Calendar->setSelectedDate(QDate(when.year, when.month, when.day));
}

// ---- State text

void TVelbrantMainForm::BuildStateText()
{
    *StateList = ::BuildStateText(m_diary.values(), *StateList, LocaleDecimalSeparator());
}

void TVelbrantMainForm::MakeDefaultState()
{
    *StateList = ::MakeDefaultState(m_diary.temperatureText(), m_diary.howManyText());
}

// The diary applies the state; the controls follow it step by step, each change running its handler, so
// a bad calendar value leaves the ticks shown and the rest as it was.
void TVelbrantMainForm::ApplyState()
{
    const QScopedValueRollback<bool> mirroring(m_mirroring, true);
    m_diary.setStateLines(*StateList);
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
    if (Temperature->value() != m_diary.temperature())
        Temperature->setValue(m_diary.temperature());
    if (HowMany->value() != m_diary.howMany())
        HowMany->setValue(m_diary.howMany());
    if (const QString phrase = FromUtf8(m_diary.commonPhrase()); phrase != ui->CommonPhrase->text())
        ui->CommonPhrase->setText(phrase);
    if (const QString caption = FromUtf8(m_diary.caption()); caption != m_caption)
        SetProgramCaption(caption);
}

void TVelbrantMainForm::ShowStateInMemo()
{
    ui->CodesMemo->setPlainText(FromUtf8(JoinStateText(*StateList)));
}

void TVelbrantMainForm::DefaultStateButtonClick()
{
    MakeDefaultState();
    ShowStateInMemo();
    ApplyState();
}

void TVelbrantMainForm::TakeInState(const StateLines& lines)
{
    *StateList = lines;
    ShowStateInMemo();
    ApplyState();
}

FileDialogRequest TVelbrantMainForm::StateDialogRequest(FileDialogRequest::Mode mode, const QString& title) const
{
    FileDialogRequest request;
    request.mode = mode;
    request.title = title;
    request.directory = m_stateFolder;
    request.filter = tr("text files (*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    return request;
}

void TVelbrantMainForm::SaveStateButtonClick()
{
    BuildStateText();
    ShowStateInMemo();
    const QString name =
        AskFileName(this, StateDialogRequest(FileDialogRequest::Mode::Save, tr("Save state", "dialog title")));
    if (name.isEmpty())
        return;
    RememberFolder(m_stateFolder, name);

    std::string error;
    if (!WriteStateFile(QFile::encodeName(name).toStdString(), JoinStateText(*StateList), &error))
        ShowMessage(this, tr("The state could not be saved to \"%1\":\r%2").arg(name, FromUtf8(error)));
}

void TVelbrantMainForm::LoadStateButtonClick()
{
    const QString name =
        AskFileName(this, StateDialogRequest(FileDialogRequest::Mode::Open, tr("Load state", "dialog title")));
    if (name.isEmpty())
        return;
    RememberFolder(m_stateFolder, name);
    const StateTextResult read = ReadStateFile(QFile::encodeName(name).toStdString());
    if (!read.ok) {
        ShowMessage(this, FromUtf8(read.error));
        return;
    }
    TakeInState(read.lines);
}

void TVelbrantMainForm::ExportStateButtonClick()
{
    BuildStateText();
    ShowStateInMemo();
    QGuiApplication::clipboard()->setText(FromUtf8(JoinStateText(*StateList)));
    KeepOnClipboardForAWhile(FromUtf8(JoinStateText(*StateList)), tr("state"));
}

void TVelbrantMainForm::ImportStateClick()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) {
        ShowMessage(this, tr("The clipboard holds no text to import."));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    const StateTextResult parsed = ParseStateText(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), "The clipboard text");
    if (!parsed.ok) {
        ShowMessage(this, FromUtf8(parsed.error));
        return;
    }
    TakeInState(parsed.lines);
}

// ---- Encryption page

TVC_blockcipher128& TVelbrantMainForm::SelectedCipher()
{
    if (ui->ChooseRijndael->isChecked())
        return *VC_rijndael;
    if (ui->ChooseTwoFish->isChecked())
        return *VC_twofish;
    return *VC_serpent;
}

void TVelbrantMainForm::EncryptButtonClick()
{
    CalculatePassword();
    const QByteArray plain = MemoText(ui->OpenText).toUtf8();
    const EncryptOutcome outcome = EncryptMessage(
        SelectedCipher(), PasswordDigest, std::string_view(plain.constData(), static_cast<std::size_t>(plain.size())),
        GeneralRandomSource());
    if (!outcome.ok) {
        ShowMessage(this, FromUtf8(outcome.message));
        return;
    }
    ReplaceMemoText(ui->EncryptedText, FromUtf8(outcome.printable));
}

void TVelbrantMainForm::DecryptButtonClick()
{
    CalculatePassword();
    const QByteArray printable = MemoText(ui->EncryptedText).toUtf8();
    const DecryptOutcome outcome =
        DecryptMessage(SelectedCipher(), PasswordDigest,
                       std::string_view(printable.constData(), static_cast<std::size_t>(printable.size())));
    if (!outcome.ok) {
        ShowMessage(this, FromUtf8(outcome.message));
        return;
    }
    ReplaceMemoText(ui->OpenText, FromUtf8(outcome.plain));
    ShowMessage(this, FromUtf8(outcome.message));
    ui->MainNotebook->setCurrentWidget(ui->OpenTextSheet);
}

// ---- Steganography page

SteganoMethod TVelbrantMainForm::SelectedMethod() const
{
    if (ui->SteganoAlgorithmNaive->isChecked())
        return SteganoMethod::Naive;
    return ui->SteganoAlgorithmAdaptive->isChecked() ? SteganoMethod::Adaptive : SteganoMethod::RandomX;
}

KeyMaterial TVelbrantMainForm::SteganoKeyMaterial()
{
    if (ui->UsePasswordCheckBox->isChecked()) {
        CalculatePassword();
        return PasswordDigest;
    }
    // Protects nothing: it only keeps the positions of a message hidden without a password from being trivial.
    return CalculateDigest(NoPasswordPhrase(QSettings()));
}

std::vector<KeyMaterial> TVelbrantMainForm::OtherKnownSteganoKeys()
{
    std::vector<KeyMaterial> keys{CalculateDigest(NoPasswordPhrase(QSettings()))};
    if (ui->UsePasswordCheckBox->isChecked())
        return keys; // the diary's key is the one of this Insert
    // The default diary's key is left out: an untouched diary shows no password, and looking would compute one.
    const char separator = LocaleDateSeparator();
    DiaryModel fresh;
    fresh.startUp(m_diary.calendar());
    PasswordResult current = ::CalculatePassword(m_diary.values(), *StateList, separator);
    PasswordResult untouched = ::CalculatePassword(fresh.values(), fresh.stateLines(), separator);
    const bool isDefault = current.digest == untouched.digest;
    SecureWipe(current.digest.data(), current.digest.size());
    SecureWipe(untouched.digest.data(), untouched.digest.size());
    if (!isDefault) {
        CalculatePassword();
        keys.push_back(PasswordDigest);
    }
    return keys;
}

void TVelbrantMainForm::ShowInView(QLabel* view, QPixmap pixmap)
{
    // One pixel of the screen per pixel of the picture, also where Qt scales the window to a dense screen: the
    // carrier bits are single pixels, and a scaled view would smear them.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    view->setPixmap(pixmap);
    view->adjustSize();
    FitView(view);
}

void TVelbrantMainForm::MatchViewsToScreen()
{
    for (QLabel* view : {ui->OpenImage, ui->CovertImage}) {
        if (!view->pixmap().isNull() && view->pixmap().devicePixelRatio() != devicePixelRatioF())
            ShowInView(view, view->pixmap());
    }
}

namespace {

// The picture's own words as the pixmap of a view, without a copy: a 24-megapixel copy and its fresh pages cost more
// than decoding the file. Qt draws RGB32 as opaque and reads its top byte as 0xFF whatever it holds. The pixmap
// points into the picture, so a view must be given its new pixmap before the old picture's words are freed.
QPixmap ViewOfWords(const Picture& picture)
{
    if (picture.IsEmpty())
        return {};
    return QPixmap::fromImage(QImage(reinterpret_cast<const uchar*>(picture.Words().data()), picture.Width(),
                                     picture.Height(), qsizetype(picture.Width()) * 4, QImage::Format_RGB32));
}

} // namespace

void TVelbrantMainForm::SetOpenImagePicture(Picture picture)
{
    std::swap(m_picture, picture); // the former picture lives until the view shows the new one
    m_looked.Forget([](void* data, std::size_t size) { SecureWipe(data, size); });
    ShowInView(ui->OpenImage, ViewOfWords(m_picture));
    UpdateCapacityLine();
}

void TVelbrantMainForm::ShowCovertBitmap()
{
    // Drawn from CovertBitmap's own words: every refresh renders it anew and calls this at once.
    ShowInView(ui->CovertImage, ViewOfWords(*CovertBitmap));
}

void TVelbrantMainForm::OpenFileNameBrowseClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = tr("Open picture");
    request.directory = m_pictureFolder;
    request.filter = OpenPictureFilter();
    // The picture last loaded is offered again when it lies where the dialog opens.
    const QString loaded = ui->OpenFileNameEdit->text();
    if (m_pictureFolder.isEmpty() || QFileInfo(loaded).absolutePath() == m_pictureFolder)
        request.fileName = loaded;
    const QString name = AskFileName(this, request);
    if (name.isEmpty())
        return;
    // Also after a file that does not load: the user goes on choosing in that folder.
    RememberFolder(m_pictureFolder, name);
    OpenFileNameEditAcceptFileName(name);
}

void TVelbrantMainForm::OpenFileNameEditAcceptFileName(const QString& fileName)
{
    if (!ConfirmDiscard())
        return;
    BusyCursor busy;
    LoadResult loaded = LoadPicture(fileName);
    if (!loaded.ok) {
        busy.Release();
        ShowErrorReport(this, loaded.error);
        return;
    }
    SecureWipe(m_inserted.key.data(), m_inserted.key.size());
    m_inserted = InsertedMessage();
    SetOpenImagePicture(std::move(loaded.picture));
    // Into the covert picture already there when the size is the same: a fresh 24-megapixel one costs more to fault
    // in than to render.
    if (!CovertBitmap)
        CovertBitmap = std::make_unique<Picture>();
    RenderCovertImageOf(ui->RedPlane->isChecked(), ui->GreenPlane->isChecked(), ui->BluePlane->isChecked(),
                        ui->ColourCheckBox->isChecked(), m_picture, *CovertBitmap);
    ShowCovertBitmap();
    m_pictureName = QFileInfo(fileName).fileName();
    SetUnsaved(false);
    // The picture is what the user asked for; a found message may send them on to its page.
    ui->MainNotebook->setCurrentWidget(ui->SteganographySheet);
    ui->SteganographyPageControl->setCurrentWidget(ui->OpenImageSheet);
    ui->OpenFileNameEdit->setText(fileName);
    m_picturePath = fileName;
    const ExtractOutcome found = FindMessage(true);
    busy.Release();

    // The name, the title and the status bar tell of this picture before a found-message box speaks of it.
    QStringList status{
        tr("Loaded %1: %2, %3")
            .arg(m_pictureName, PictureSummary(m_picture), QString::fromLatin1(loaded.format).toUpper())};
    if (loaded.transparencyDropped)
        status << tr("transparency dropped");
    if (loaded.sixteenBitRounded)
        status << tr("16-bit values rounded to 8");
    status << m_extractStatus;
    ShowStatus(status.join(QStringLiteral("; ")));
    ShowFoundMessage(found);
}

void TVelbrantMainForm::OpenFileNameEditReturnPressed()
{
    const QString typed = ui->OpenFileNameEdit->text();
    if (typed.trimmed().isEmpty())
        return;
    OpenFileNameEditAcceptFileName(typed);
    // A name that did not load leaves the field naming the picture that is shown.
    if (m_picturePath != typed)
        ui->OpenFileNameEdit->setText(m_picturePath);
}

void TVelbrantMainForm::SteganoInsertClick()
{
    std::string message;
    int flag = kPlainTextMessage;
    if (ui->UseEncryptedTextCheckBox->isChecked()) {
        CipherBytesOutcome cipher = CipherBytesToHide(ToUtf8(MemoText(ui->EncryptedText)));
        if (!cipher.ok) {
            ShowMessage(this, QString::fromLatin1(kNotCipherText));
            return;
        }
        message = std::move(cipher.bytes);
        flag = kEncryptedMessage;
    } else {
        message = ToUtf8(MemoText(ui->OpenText));
    }
    const KeyMaterial key = SteganoKeyMaterial();
    const SteganoMethod method = SelectedMethod();
    const auto n = static_cast<int64_t>(message.size());
    if (const std::string above = AboveRecommended(m_picture.Width(), m_picture.Height(), n, method);
        !above.empty() && !AskQuestion(this, FromUtf8(above + "\rHide it anyway?")))
        return;
    BusyCursor busy(m_picture.PixelCount(), InsertPixelsIn100Ms);
    const bool harder = ui->HarderToDetect->isChecked();
    std::mt19937* steps = nullptr;
    if (harder) {
        // From its default seed the first harder Insert of every run would step alike, on every machine.
        steps = &GeneralRandomSource();
        steps->seed(ClockSeed());
    }
    InsertOutcome outcome = InsertCommand(m_picture, message, flag, method, key, LocaleDecimalSeparator(), steps);
    if (!outcome.ok) {
        busy.Release();
        ShowMessage(this, FromUtf8(outcome.message));
        return;
    }
    // A message the load would find first, or whose bits would stay behind, would shadow the new one; an old one
    // under another key the window knows would stay readable to whoever holds that key.
    std::vector<KeyMaterial> otherKeys = OtherKnownSteganoKeys();
    std::vector<HiddenMessage> inTheWay = MessagesInTheWay(m_picture, method, key, n, otherKeys, &m_looked);
    const auto wipeKeys = qScopeGuard([&] {
        for (KeyMaterial& other : otherKeys)
            SecureWipe(other.data(), other.size());
        for (HiddenMessage& old : inTheWay)
            SecureWipe(old.key.data(), old.key.size());
    });
    if (!inTheWay.empty()) {
        busy.Release();
        if (!AskQuestion(this, FromUtf8(ReplaceQuestion(inTheWay))))
            return;
        BusyCursor removing(m_picture.PixelCount(), InsertPixelsIn100Ms);
        if (RemovesBeforeInsert(method)) {
            Picture cleared = m_picture;
            RemoveMessages(cleared, inTheWay, method, key, n, GeneralRandomSource(), true);
            outcome = InsertCommand(std::move(cleared), message, flag, method, key, LocaleDecimalSeparator());
        } else {
            RemoveMessages(outcome.picture, inTheWay, method, key, n, GeneralRandomSource(), harder);
        }
    }
    SetOpenImagePicture(std::move(outcome.picture));
    SecureWipe(m_inserted.key.data(), m_inserted.key.size());
    m_inserted = InsertedMessage{true, method, key, std::move(message), flag};
    SetUnsaved(true);
    // The user's first question after hiding: can someone else tell?
    const Detectability seen = AnalyseWords(m_picture.Words().data(), m_picture.Width(), m_picture.Height());
    busy.Release();
    ShowStatus(tr("inserted %1 bytes with %2; not saved yet").arg(n).arg(MethodCaption(method)));
    // Each part in the user's language on its own: the joined text is no message the translation knows.
    QString verdict = TranslateCoreMessage(VerdictSentence(seen)) + QLatin1Char('.');
    if (harder || method == SteganoMethod::Adaptive) {
        // The detectors of lowest-bit replacement do not see +1 or -1 steps; a trained one does, and
        // "untouched" would promise what it cannot.
        const int64_t largest = LargestMessage(m_picture.Width(), m_picture.Height(), SteganoMethod::RandomX);
        const QString trained =
            TranslateCoreMessage(TrainedDetectorSentence(
                largest > 0 ? static_cast<double>(n) / largest : 1.0,
                method == SteganoMethod::Adaptive ? TrainedAgainst::Adaptive : TrainedAgainst::HarderToDetect)) +
            QLatin1Char('.');
        verdict = seen.verdict == Verdict::Untouched ? trained : verdict + QLatin1Char('\r') + trained;
    }
    ShowMessage(this, TranslateCoreMessage(outcome.message) + QLatin1Char('\r') + verdict);
}

void TVelbrantMainForm::SteganoExtractButtonClick()
{
    RunExtract(false);
}

void TVelbrantMainForm::RunExtract(bool quiet)
{
    ShowFoundMessage(FindMessage(quiet));
}

ExtractOutcome TVelbrantMainForm::FindMessage(bool quiet)
{
    // Making the Random X key may compute the password: that belongs to the Random X attempt, made only when Naive
    // found nothing.
    ExtractOutcome outcome = ::RunExtract(
        m_picture, [this] { return SteganoKeyMaterial(); }, quiet, LocaleDecimalSeparator(), &m_looked);
    m_extractStatus =
        outcome.found ? tr("found a %1 message of %2 bytes").arg(MethodCaption(outcome.method)).arg(outcome.text.size())
                      : tr("no message found");
    return outcome;
}

void TVelbrantMainForm::ShowFoundMessage(const ExtractOutcome& outcome)
{
    for (const std::string& message : outcome.messages)
        ShowMessage(this, FromUtf8(message));
    if (!outcome.found)
        return;
    if (outcome.flag == kEncryptedMessage) {
        ReplaceMemoText(ui->EncryptedText, FromUtf8(PrintableCipherText(outcome.text)));
        ui->MainNotebook->setCurrentWidget(ui->EncryptionSheet);
    } else if (outcome.flag == kPlainTextMessage) {
        ReplaceMemoText(ui->OpenText, FromUtf8(outcome.text));
        ui->MainNotebook->setCurrentWidget(ui->OpenTextSheet);
    }
}

void TVelbrantMainForm::MakeSelectedMethodTheTabStop()
{
    // One Tab stop for the group, as radio groups have: the arrow keys choose within it.
    for (QRadioButton* item : ui->SteganoAlgorithmSelection->findChildren<QRadioButton*>())
        item->setFocusPolicy(item->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void TVelbrantMainForm::SteganoAlgorithmSelectionClick()
{
    // Naive positions take no key, so a password would only pretend to protect the message.
    if (SelectedMethod() == SteganoMethod::Naive) {
        ui->UsePasswordCheckBox->setChecked(false);
        ui->UsePasswordCheckBox->setEnabled(false);
    } else {
        ui->UsePasswordCheckBox->setEnabled(true);
    }
}

template <typename Wipe>
void TVelbrantMainForm::WipeCarrierBits(Wipe&& wipe, std::size_t pixelsIn100Ms, const QString& status)
{
    BusyCursor busy(m_picture.PixelCount(), pixelsIn100Ms);
    WipeOutcome outcome = wipe();
    if (!outcome.ok) {
        busy.Release();
        ShowMessage(this, FromUtf8(outcome.message));
        return;
    }
    SetOpenImagePicture(std::move(outcome.picture));
    m_inserted.present = false;
    SetUnsaved(true);
    ShowStatus(status);
}

void TVelbrantMainForm::ClearToZeroClick()
{
    WipeCarrierBits([this] { return ClearToZeroCommand(m_picture); }, ClearToZeroPixelsIn100Ms,
                    tr("carrier bits cleared to zero; not saved yet"));
}

void TVelbrantMainForm::RandomClearButtonClick()
{
    WipeCarrierBits(
        [this] { return RandomClearCommand(m_picture, GeneralRandomSource(), ui->HarderToDetect->isChecked()); },
        RandomClearPixelsIn100Ms, tr("carrier bits randomly cleared; not saved yet"));
}

void TVelbrantMainForm::RedPlaneChange()
{
    if (!CovertBitmap)
        return;
    const BusyCursor busy(m_picture.PixelCount(), CovertPixelsIn100Ms);
    RenderCovertImageOf(ui->RedPlane->isChecked(), ui->GreenPlane->isChecked(), ui->BluePlane->isChecked(),
                        ui->ColourCheckBox->isChecked(), m_picture, *CovertBitmap);
    ShowCovertBitmap();
    // Only this page shows it, so a load or an Insert leaves it to be made here.
    const Detectability d = AnalyseWords(m_picture.Words().data(), m_picture.Width(), m_picture.Height());
    ui->Detectability->setText(tr("Detectability: %1").arg(TranslateCoreLines(FromUtf8(DetectabilitySummary(d)))));
}

void TVelbrantMainForm::SteganographyPageControlChange(int index)
{
    if (ui->SteganographyPageControl->widget(index) == ui->CovertImageSheet)
        RedPlaneChange();
}

void TVelbrantMainForm::ImageSaveAsClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = tr("Save image as");
    request.fileName = ui->OpenFileNameEdit->text();
    request.filter = SavePictureFilter();
    request.defaultSuffix = QStringLiteral("png");
    QString name = AskFileName(this, request);
    if (name.isEmpty())
        return;
    // The dialog opens with or without a picture; without one there is nothing to write.
    if (m_picture.IsEmpty()) {
        ShowMessage(this, tr(kNoImageToSave));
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
            if (!AskQuestion(this, notice + QStringLiteral("\r\r") +
                                       tr("%1 already exists.\rDo you want to replace it?").arg(pngName)))
                return;
        } else {
            ShowMessage(this, notice);
        }
        name = pngName;
        format = ImageFormat::Png;
    }
    // Every save reads the whole file back before it takes the name: a file that does not give the picture back never
    // replaces what the name held. For a picture with a message of this run, that is the message's check too.
    BusyCursor busy(m_picture.PixelCount(), SavePixelsIn100Ms);
    const SaveResult saved = SavePictureFile(m_picture, name, format);
    busy.Release();
    const QString file = QFileInfo(name).fileName();
    if (!saved.ok && !saved.readBack.isEmpty() && m_inserted.present) {
        ShowStatus(tr("not saved as %1: the message does not come back from the written file").arg(file));
        ShowMessage(this, tr("The picture was not saved as %1: the hidden message does not come back from the "
                             "written file: %2.\r%3\rKeep the window open and save it again, as PNG or BMP.")
                              .arg(name, TranslateCoreMessage(saved.readBack),
                                   QFileInfo::exists(name) ? tr("The file of that name is left as it was.")
                                                           : tr("No file was made.")));
        return;
    }
    if (!saved.ok) {
        ShowErrorReport(this, saved.error);
        return;
    }
    // The picture is now that file: the title and the next save name it, not the clean original.
    m_pictureName = file;
    m_picturePath = name;
    ui->OpenFileNameEdit->setText(name);
    SetUnsaved(false);
    if (m_inserted.present) {
        ShowStatus(tr("saved and checked: the message comes back from %1").arg(file));
        return;
    }
    ShowStatus(tr("saved as %1 (%2, %3)")
                   .arg(file, format == ImageFormat::Png ? QStringLiteral("PNG") : QStringLiteral("BMP"),
                        QLocale::c().formattedDataSize(QFileInfo(name).size(), 1, QLocale::DataSizeSIFormat)));
}

void TVelbrantMainForm::CovertImageSaveAsClick()
{
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = tr("Save covert image as");
    request.fileName = ui->OpenFileNameEdit->text() + QStringLiteral(".7.png");
    request.filter = SavePictureFilter();
    request.defaultSuffix = QStringLiteral("png");
    const QString name = AskFileName(this, request);
    if (name.isEmpty())
        return;
    if (!CovertBitmap) {
        ShowMessage(this, tr(kNoImageToSave));
        return;
    }
    const BusyCursor busy(CovertBitmap->PixelCount(), SavePixelsIn100Ms);
    const SaveResult saved = SavePictureByExtension(*CovertBitmap, name);
    if (!saved.ok)
        ShowErrorReport(this, saved.error);
}

// ---- Dropped picture files

namespace {

QString DroppedLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

void TVelbrantMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TVelbrantMainForm::dropEvent(QDropEvent* event)
{
    const QString file = DroppedLocalFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    OpenPictureFromOutside(file);
}

void TVelbrantMainForm::OpenPictureFromOutside(const QString& fileName)
{
    Guard([&] { OpenFileNameEditAcceptFileName(fileName); });
}

bool TVelbrantMainForm::TakePictureDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedLocalFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DroppedLocalFile(drop->mimeData()).isEmpty())
            return false;
        dropEvent(drop);
        return true;
    }
    default:
        return false;
    }
}

bool TVelbrantMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && m_fitViews) {
        if (watched == ui->OpenImageScrollbox->viewport())
            FitView(ui->OpenImage);
        else if (watched == ui->CovertImageScrollbox->viewport())
            FitView(ui->CovertImage);
    }
    if (TakePictureDrop(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Title, status bar, unsaved work, clipboard, capacity

void TVelbrantMainForm::UpdateTitle()
{
    // "[*]" is Qt's changed-marker placeholder; a caption that holds one literally is escaped by doubling.
    QString caption = m_caption;
    caption.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    if (m_pictureName.isEmpty()) {
        setWindowTitle(caption);
        return;
    }
    QString name = m_pictureName;
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] - ") + caption);
    setWindowModified(m_unsaved);
}

void TVelbrantMainForm::SetProgramCaption(const QString& caption)
{
    m_caption = caption;
    m_diary.setCaption(ToUtf8(caption));
    UpdateTitle();
}

void TVelbrantMainForm::SetUnsaved(bool unsaved)
{
    m_unsaved = unsaved;
    UpdateTitle();
}

bool TVelbrantMainForm::ConfirmDiscard()
{
    if (!m_unsaved)
        return true;
    switch (AskUnsaved(
        this, tr("The picture %1 has an Insert or a wipe that is not saved.\rSave it first?").arg(m_pictureName))) {
    case UnsavedChoice::Save:
        ImageSaveAsClick();
        return !m_unsaved;
    case UnsavedChoice::Discard:
        return true;
    case UnsavedChoice::Cancel:
        break;
    }
    return false;
}

void TVelbrantMainForm::closeEvent(QCloseEvent* event)
{
    bool leave = true;
    Guard([&] { leave = ConfirmDiscard(); });
    if (leave)
        event->accept();
    else
        event->ignore();
}

void TVelbrantMainForm::ShowStatus(const QString& text)
{
    ui->StatusBar->showMessage(text);
}

void TVelbrantMainForm::KeepOnClipboardForAWhile(const QString& text, const QString& what)
{
    m_clipboardText = text;
    m_clipboardWhat = what;
    m_clipboardDeadline = QDateTime::currentMSecsSinceEpoch() + ClipboardClearDelayMs;
    m_clipboardTimer->setInterval(std::min(1000, std::max(1, ClipboardClearDelayMs / 4)));
    m_clipboardTimer->start();
    ClipboardTick();
}

void TVelbrantMainForm::ClipboardTick()
{
    const qint64 left = m_clipboardDeadline - QDateTime::currentMSecsSinceEpoch();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Whatever the user copied since is theirs: only our own text is taken away.
    if (clipboard->text() != m_clipboardText) {
        m_clipboardTimer->stop();
        m_clipboardText.clear();
        return;
    }
    if (left > 0) {
        ShowStatus(tr("%1 copied; removed from the clipboard in %2 s").arg(m_clipboardWhat).arg((left + 999) / 1000));
        return;
    }
    m_clipboardTimer->stop();
    clipboard->clear();
    m_clipboardText.clear();
    ShowStatus(tr("%1 removed from the clipboard").arg(m_clipboardWhat));
}

void TVelbrantMainForm::UpdateCapacityLine()
{
    int64_t n = 0;
    bool cipherText = true;
    if (ui->UseEncryptedTextCheckBox->isChecked()) {
        const CipherBytesOutcome cipher = CipherBytesToHide(ToUtf8(MemoText(ui->EncryptedText)));
        cipherText = cipher.ok;
        n = static_cast<int64_t>(cipher.bytes.size());
    } else {
        n = MemoText(ui->OpenText).toUtf8().size();
    }
    CapacityReport report =
        DescribeCapacity(m_picture.Width(), m_picture.Height(), n, SelectedMethod(), LocaleDecimalSeparator());
    QString text = TranslateCoreLines(FromUtf8(report.text));
    if (!cipherText) {
        text = text.left(text.lastIndexOf(QLatin1Char('\n')) + 1) +
               tr("Message: the Encryption page holds no encrypted text");
        report.fits = false;
    }
    ui->CapacityLabel->setText(text);
    ui->CapacityLabel->setProperty("warning", !report.fits);
    QPalette palette = ui->CapacityLabel->parentWidget()->palette();
    if (!report.fits)
        palette.setColor(QPalette::WindowText, WarningTextColour(palette.color(QPalette::Window)));
    ui->CapacityLabel->setPalette(palette);
}

// ---- Views, keyboard and screen readers

void TVelbrantMainForm::SetViewsFit(bool fit)
{
    m_fitViews = fit;
    for (QToolButton* button : {ui->OpenImageFit, ui->CovertImageFit})
        button->setChecked(fit);
    for (QToolButton* button : {ui->OpenImageActualSize, ui->CovertImageActualSize})
        button->setChecked(!fit);
    FitView(ui->OpenImage);
    FitView(ui->CovertImage);
}

void TVelbrantMainForm::FitView(QLabel* view)
{
    // The label keeps the whole pixmap in both modes; Fit only paints it scaled into a smaller label.
    const QScrollArea* area = view == ui->OpenImage ? ui->OpenImageScrollbox : ui->CovertImageScrollbox;
    if (!m_fitViews || view->pixmap().isNull()) {
        view->setScaledContents(false);
        view->adjustSize();
        return;
    }
    const QSize natural = view->pixmap().deviceIndependentSize().toSize();
    const QSize fitted = natural.scaled(area->viewport()->size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    view->setScaledContents(true);
    view->resize(fitted);
}

void TVelbrantMainForm::DescribeControls()
{
    // A label names its field for a screen reader and, with a mnemonic, for the keyboard.
    ui->TemperatureLabel->setBuddy(Temperature);
    ui->HowManyLabel->setBuddy(HowMany);
    ui->MethodLabel->setBuddy(ui->ChooseRijndael);
    ui->DisplayLabel->setBuddy(ui->RedPlane);
    const std::pair<QLabel*, QLineEdit*> checksums[] = {
        {ui->Checksum1Label, ui->Checksum1}, {ui->Checksum2Label, ui->Checksum2}, {ui->Checksum3Label, ui->Checksum3},
        {ui->Checksum4Label, ui->Checksum4}, {ui->Checksum5Label, ui->Checksum5}, {ui->Checksum6Label, ui->Checksum6}};
    for (const auto& [label, edit] : checksums)
        label->setBuddy(edit);
    // Fields that no label names.
    const std::pair<QWidget*, const char*> names[] = {
        {ui->OpenText, QT_TR_NOOP("Open text")},
        {ui->EncryptedText, QT_TR_NOOP("Encrypted text")},
        {ui->CodesMemo, QT_TR_NOOP("State text")},
        {ui->AboutMemo, QT_TR_NOOP("About text")},
        {ui->OpenImage, QT_TR_NOOP("Open image")},
        {ui->CovertImage, QT_TR_NOOP("Covert image")},
        {ui->OpenFileNameEdit, QT_TR_NOOP("Picture file name")},
        {ui->OpenFileNameBrowse, QT_TR_NOOP("Open a picture")},
        {ui->Calendar, QT_TR_NOOP("Calendar")},
        {ui->CapacityLabel, QT_TR_NOOP("What fits")},
        {ui->MainNotebook, QT_TR_NOOP("Pages")},
        {ui->PasswordNotebook, QT_TR_NOOP("Diary pages")},
        {ui->SteganographyPageControl, QT_TR_NOOP("Steganography pages")},
        {ui->OpenImageScrollbox, QT_TR_NOOP("Open image view")},
        {ui->CovertImageScrollbox, QT_TR_NOOP("Covert image view")},
        {ui->StatusBar, QT_TR_NOOP("Status")},
    };
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(tr(name));
}
