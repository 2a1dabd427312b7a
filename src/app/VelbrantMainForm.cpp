/*
 * Builds the main window and acts as the switchboard between its controls and the page objects
 * that do the work. The constructor sets up the form, creates the pages in order of dependence and
 * runs FormCreate, which fills in the state and connects signals to handlers. From then on a
 * control's signal passes through a Guard, which turns exceptions into messages, to a handler here
 * that usually just forwards to its page. What the window keeps for itself is the title, the
 * status bar, the shortcuts, the first placement on the screen, picture drops and the question
 * before closing.
 */
#include "app/VelbrantMainForm.h"

#include "app/about.h"
#include "app/cipherpage.h"
#include "app/clipboardkeeper.h"
#include "app/corewords.h"
#include "app/diarypage.h"
#include "app/firstplacement.h"
#include "app/pictureviews.h"
#include "app/steganographypage.h"
#include "app/windowtext.h"
#include "ui_VelbrantMainForm.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QWindow>

#include <exception>
#include <functional>
#include <new>
#include <utility>
#include <vector>

namespace {

// The size is set in pixels, not points, so the text keeps its proportion to a layout designed in
// pixels whatever the font resolution of the desktop. The style hint steers Qt to a similar font
// where the named family is not installed.
QFont PixelFont(const QString& family, QFont::StyleHint hint, int pixels)
{
    QFont font(family);
    font.setStyleHint(hint);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// The window library is static: without a reference the linker would leave the icon's resource out.
static void InitResources()
{
    // Q_INIT_RESOURCE declares the resource's initialiser where it is used and does not work
    // inside a namespace, so this function stands outside the unnamed one above.
    Q_INIT_RESOURCE(velbrant);
}

// Static and not const: one value serves all windows, and a change at run time is seen by whatever
// reads it afterwards. The delay is in milliseconds, so 30000 is half a minute.
int TVelbrantMainForm::ClipboardClearDelayMs = 30000;
std::size_t TVelbrantMainForm::ClearToZeroPixelsIn100Ms = 50'000'000;
std::size_t TVelbrantMainForm::RandomClearPixelsIn100Ms = 800'000;
std::size_t TVelbrantMainForm::CovertPixelsIn100Ms = 20'000'000;
std::size_t TVelbrantMainForm::SavePixelsIn100Ms = 800'000;

// Runs a handler and reports what it throws, because an exception must not travel through Qt's
// event loop. The rest of the handler is skipped and nothing it already did is undone. The catch
// order matters: std::bad_alloc is itself a std::exception, so behind the general clause it would
// never be reached. Anything not derived from a listed type passes through.
template <typename Handler> void TVelbrantMainForm::Guard(Handler&& handler)
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // A picture copy larger than the system gives: said in words, not as "std::bad_alloc".
        ShowErrorReport(this, tr("Not enough memory to finish this command."));
    } catch (const EConvertError& error) {
        ShowErrorReport(this, CoreWords::convertError(error));
    } catch (const std::exception& error) {
        ShowErrorReport(this, QString::fromUtf8(error.what()));
    }
}

// The order of the members' creation is the order of their needs: the diary page takes the
// clipboard keeper, the cipher page takes the diary page, and the steganography page takes the
// diary page and the views. All of them work on the widgets that setupUi makes, so none can move
// above it.
TVelbrantMainForm::TVelbrantMainForm(QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TVelbrantMainForm>())
{
    // Comes before anything that loads from the resource, such as the ":/velbrant.png" pixmap
    // below, which would otherwise be empty.
    InitResources();
    ui->setupUi(this);
    // Kept apart from the window title, since UpdateTitle builds each new title from it; reading
    // windowTitle() back later would bring along the picture name of the title before.
    m_caption = windowTitle();
    m_diary.setCaption(ToUtf8(m_caption));
    m_clipboard = std::make_unique<ClipboardKeeper>(this, [this](const QString& text) { ShowStatus(text); });
    m_views = std::make_unique<PictureViews>(*ui, *this);
    m_diaryPage = std::make_unique<DiaryPage>(*ui, *this, m_diary, *m_clipboard);
    m_cipherPage = std::make_unique<CipherPage>(*ui, *this, *m_diaryPage);
    // The page calls this to have the title and the password box refreshed. Both functions go
    // through m_steganographyPage, which is still null while make_unique runs, so the page must
    // not call back from its own constructor.
    m_steganographyPage = std::make_unique<SteganographyPage>(*ui, *this, *m_diaryPage, *m_views, [this] {
        UpdateTitle();
        updateActions();
    });

    // What the form description cannot say: pixel fonts and the password items of the table.
    const QFont memoFont = PixelFont(QStringLiteral("Monospace"), QFont::Monospace, 15);
    for (QPlainTextEdit* memo : {ui->OpenText, ui->EncryptedText, ui->CodesMemo})
        memo->setFont(memoFont);
    ui->VelbrantAboutLabel->setFont(PixelFont(QStringLiteral("Sans"), QFont::SansSerif, 21));
    ui->StatusBar->setFont(PixelFont(QStringLiteral("Sans"), QFont::SansSerif, 16));
    ui->VelbrantImage->setPixmap(QPixmap(QStringLiteral(":/velbrant.png")));
    // Must precede DescribeControls and FormCreate: both ask the diary page for its temperature
    // and count boxes, and ConnectHandlers also walks its list of items.
    m_diaryPage->CreateItems();
    CreateShortcuts();
    DescribeControls();

    // A failure while the state is being set up is reported and the window still comes into being;
    // without the guard the exception would leave the constructor and there would be no window at
    // all.
    Guard([this] { FormCreate(); });
}

// Defaulted here and not in the class, because destroying the unique_ptr members needs the
// complete page and form types that this file includes.
TVelbrantMainForm::~TVelbrantMainForm() = default;

// Does the work that needs a real window on a real screen. Show events also come when a hidden
// window is shown again, so the flag limits this to the first one; otherwise the user's own size
// and position would be lost each time.
void TVelbrantMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // The native window handle need not exist in the constructor, but it does by the time the
    // widget is shown. Connecting after the flag check also keeps this to a single connection.
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, [this] { m_views->MatchToScreen(); });
    if (const QScreen* where = screen()) {
        // A scaled screen may hold fewer units than the designed size: the window shrinks to fit rather than open
        // with its tabs or status bar off the screen.
        const QRect inner = geometry();
        const QRect outer = frameGeometry();
        // The thickness of the window frame on each side. With the inner top at 130 and the outer
        // top at 100, the title bar takes 30. Where the desktop has not yet added a frame, the two
        // rectangles agree and the margins are 0.
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        const FirstPlacement place = PlaceFirst(size(), minimumSize(), frame, where->availableGeometry());
        // The minimum has to go down first: resize never goes below the minimum size, so on a
        // small screen the designed minimum would hold the window too large.
        setMinimumSize(place.minimum);
        resize(place.size);
        move(place.topLeft);
    }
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
        // The given key goes to the front, which makes it the action's primary shortcut, and is
        // not entered twice where the desktop already has it. UnknownKey has no bindings, so
        // FitViewsAction ends up with Ctrl+0 alone.
        if (!keys.contains(key))
            keys.prepend(key);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] { Guard(handler); });
        // Being the action's parent only gives the window ownership; the keys respond once the
        // action has been added to a widget.
        addAction(action);
    };
    add("OpenPictureAction", QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { OpenFileNameBrowseClick(); });
    add("SavePictureAction", QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S), [this] { ImageSaveAsClick(); });
    // Goes through close(), and so through closeEvent, rather than ending the application
    // directly: the question about unsaved work is asked here too.
    add("QuitAction", QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    add("FitViewsAction", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetViewsFit(true); });
    add("ActualSizeViewsAction", QKeySequence::UnknownKey, QKeySequence(Qt::CTRL | Qt::Key_1),
        [this] { SetViewsFit(false); });
    add("AboutAction", QKeySequence::HelpContents, QKeySequence(Qt::Key_F1),
        [this] { ui->MainNotebook->setCurrentWidget(ui->AboutSheet); });
}

// Steps in a fixed order. MakeDefaultState and ApplyState follow ConnectHandlers, so the controls
// they change run their handlers just as a user's change would. A throw in a handler from the
// binding table is caught by that handler's own Guard and setup goes on; a throw from a call made
// directly here ends setup at that point.
void TVelbrantMainForm::FormCreate()
{
    m_diaryPage->Start();
    m_steganographyPage->Start();
    // From here on a change of a control runs its handler; setting the calendar above ran none.
    ConnectHandlers();
    MakeDefaultState();
    ui->VelbrantAboutLabel->setText(tr("Velbrant Reva steganography program"));
    ui->CodesMemo->setReadOnly(true);
    m_diaryPage->FindChecksumEdits();
    ApplyState();
    LoadAboutText();
    updateActions();
}

// Called once at the end of FormCreate and then by the steganography page through its callback.
// Disabling the box leaves its tick alone, so the user's choice is still there after a switch to
// Naive and back.
void TVelbrantMainForm::updateActions()
{
    // Naive positions take no key, so a password would only pretend to protect the message.
    ui->UsePasswordCheckBox->setEnabled(m_steganographyPage->SelectedMethod() != SteganoMethod::Naive);
}

// One row of the connection table. Controls and signals of different types fit in one vector
// because each constructor wraps its connection in a std::function; nothing is connected until
// that function is called with the form.
struct TVelbrantMainForm::Binding
{
    // For handlers without arguments. Qt lets a slot take fewer arguments than its signal sends,
    // so the text of textChanged or the flag of toggled is dropped and the handler has to read the
    // control itself.
    template <typename Control, typename Signal>
    Binding(Control* control, Signal signal, void (TVelbrantMainForm::*handler)())
        : connect([=](TVelbrantMainForm& form) {
              QObject::connect(control, signal, &form, [&form, handler] { form.Guard([&] { (form.*handler)(); }); });
          })
    {
    }
    // Chosen by the handler's signature, for handlers that need the index the signal carries, such
    // as the tab a notebook has changed to.
    template <typename Control, typename Signal>
    Binding(Control* control, Signal signal, void (TVelbrantMainForm::*handler)(int))
        : connect([=](TVelbrantMainForm& form) {
              QObject::connect(control, signal, &form,
                               [&form, handler](int index) { form.Guard([&] { (form.*handler)(index); }); });
          })
    {
    }

    // Each call makes one more connection, so it should run once per row. The form is the
    // receiver, which ends the connection when the form is destroyed.
    std::function<void(TVelbrantMainForm&)> connect;
};

// To be called exactly once: a second call would double the connections and run handlers twice for
// each change. It needs the diary page's items to exist, since it fetches its spin boxes and check
// boxes from there.
void TVelbrantMainForm::ConnectHandlers()
{
    // The bar cuts a long message at its edge; the whole of it stays one hover away.
    connect(ui->StatusBar, &QStatusBar::messageChanged, ui->StatusBar, &QWidget::setToolTip);
    QSpinBox* const temperature = m_diaryPage->Temperature();
    QSpinBox* const howMany = m_diaryPage->HowMany();
    using F = TVelbrantMainForm;
    // A vector rather than a plain array, since rows for the diary page's check boxes are appended
    // below. A new control normally needs just a row here, and gets its Guard from Binding.
    std::vector<Binding> table{
        {ui->MainNotebook, &QTabWidget::currentChanged, &F::MainNotebookChange},
        {ui->PasswordNotebook, &QTabWidget::currentChanged, &F::PasswordNotebookChange},
        // The spin box's own textChanged keeps quiet while the typed text is not yet a number ("-"); its
        // editor reports every change of the text as shown, and the password takes that text.
        {temperature->findChild<QLineEdit*>(), &QLineEdit::textChanged, &F::TemperatureChange},
        {howMany->findChild<QLineEdit*>(), &QLineEdit::textChanged, &F::HowManyChange},
        {ui->Calendar, &QCalendarWidget::selectionChanged, &F::CalendarChange},
        {ui->CommonPhrase, &QLineEdit::textChanged, &F::CommonPhraseChange},
        {ui->CopyPasswordToClipboard, &QPushButton::clicked, &F::CopyPasswordToClipboardClick},
        {ui->DefaultStateButton, &QPushButton::clicked, &F::DefaultStateButtonClick},
        {ui->SaveStateButton, &QPushButton::clicked, &F::SaveStateButtonClick},
        {ui->LoadStateButton, &QPushButton::clicked, &F::LoadStateButtonClick},
        {ui->ExportStateButton, &QPushButton::clicked, &F::ExportStateButtonClick},
        {ui->ImportState, &QPushButton::clicked, &F::ImportStateClick},
        {ui->EncryptButton, &QPushButton::clicked, &F::EncryptButtonClick},
        {ui->DecryptButton, &QPushButton::clicked, &F::DecryptButtonClick},
        {ui->OpenFileNameBrowse, &QToolButton::clicked, &F::OpenFileNameBrowseClick},
        {ui->OpenFileNameEdit, &QLineEdit::returnPressed, &F::OpenFileNameEditReturnPressed},
        {ui->SteganoInsert, &QPushButton::clicked, &F::SteganoInsertClick},
        {ui->SteganoExtractButton, &QPushButton::clicked, &F::SteganoExtractButtonClick},
        {ui->ClearToZero, &QPushButton::clicked, &F::ClearToZeroClick},
        {ui->RandomClearButton, &QPushButton::clicked, &F::RandomClearButtonClick},
        {ui->RedPlane, &QCheckBox::toggled, &F::RedPlaneChange},
        {ui->GreenPlane, &QCheckBox::toggled, &F::RedPlaneChange},
        {ui->BluePlane, &QCheckBox::toggled, &F::RedPlaneChange},
        {ui->ColourCheckBox, &QCheckBox::toggled, &F::RedPlaneChange},
        {ui->SteganographyPageControl, &QTabWidget::currentChanged, &F::SteganographyPageControlChange},
        {ui->ImageSaveAs, &QPushButton::clicked, &F::ImageSaveAsClick},
        {ui->CovertImageSaveAs, &QPushButton::clicked, &F::CovertImageSaveAsClick},
    };
    for (QWidget* control : m_diaryPage->Items()) {
        // Items that are not check boxes give null here and are passed over. The Fahrenheit box
        // has a handler of its own; the other boxes share one.
        if (auto* box = qobject_cast<QCheckBox*>(control))
            table.emplace_back(box, &QCheckBox::toggled,
                               box == m_diaryPage->Fahrenheit() ? &F::FahrenheitChange : &F::PasswdCheckboxChange);
    }
    // The table may go at the end of this function: the slots hold their own copies of the handler
    // pointers and refer to the form, not to the rows.
    for (const Binding& row : table)
        row.connect(*this);

    // The editor's text changes before the spin box takes the value in: the diary follows the value, and then
    // the text, which a typed "007" keeps.
    connect(temperature, &QSpinBox::valueChanged, this,
            [this](int value) { m_diaryPage->TemperatureValueChanged(value); });
    connect(howMany, &QSpinBox::valueChanged, this, [this](int value) { m_diaryPage->HowManyValueChanged(value); });
    // Choosing another method toggles two buttons, the one going off and the one coming on. The
    // tab stop is refreshed for both, but the selection handler runs only for the one switched on,
    // so once per choice.
    for (QRadioButton* item : ui->SteganoAlgorithmSelection->findChildren<QRadioButton*>()) {
        connect(item, &QRadioButton::toggled, this, [this](bool selected) {
            m_steganographyPage->MakeSelectedMethodTheTabStop();
            if (selected)
                Guard([this] { SteganoAlgorithmSelectionClick(); });
        });
    }
    // Once by hand for the method selected at the start, as the connections above respond only to
    // later changes.
    m_steganographyPage->MakeSelectedMethodTheTabStop();
    connect(ui->HarderToDetect, &QCheckBox::toggled, this,
            [this](bool harder) { m_steganographyPage->RememberHarderToDetect(harder); });

    // Each view has its own pair of buttons, but both pairs lead to the same SetViewsFit, so the
    // two pictures are shown in the same mode.
    for (QToolButton* fit : {ui->OpenImageFit, ui->CovertImageFit})
        connect(fit, &QToolButton::clicked, this, [this] { SetViewsFit(true); });
    for (QToolButton* actual : {ui->OpenImageActualSize, ui->CovertImageActualSize})
        connect(actual, &QToolButton::clicked, this, [this] { SetViewsFit(false); });
    // The filter sits on the viewport, not on the scroll area: a scroll bar that appears or goes
    // changes the viewport's size while the area's own size stays the same.
    for (QScrollArea* area : {ui->OpenImageScrollbox, ui->CovertImageScrollbox})
        area->viewport()->installEventFilter(this);

    // The capacity line follows everything it depends on as the user types and chooses.
    const auto updateCapacity = [this] { m_steganographyPage->UpdateCapacityLine(); };
    connect(ui->OpenText, &QPlainTextEdit::textChanged, this, updateCapacity);
    connect(ui->EncryptedText, &QPlainTextEdit::textChanged, this, updateCapacity);
    connect(ui->UseEncryptedTextCheckBox, &QCheckBox::toggled, this, updateCapacity);
    // A second connection to the same signal. Qt runs slots in the order they were connected, so
    // SteganoAlgorithmSelectionClick has finished before the capacity is worked out.
    for (QRadioButton* item : ui->SteganoAlgorithmSelection->findChildren<QRadioButton*>())
        connect(item, &QRadioButton::toggled, this, [this](bool selected) {
            if (selected)
                m_steganographyPage->UpdateCapacityLine();
        });
    m_steganographyPage->UpdateCapacityLine();

    // A picture file dropped on a text field loads like one dropped anywhere else on the window.
    for (QWidget* widget : findChildren<QWidget*>()) {
        // A widget that accepts drops would take the event before the window sees it, so the
        // window filters it first. Widgets made after this loop are not covered. A viewport that
        // already has the filter does not get it twice, as Qt moves an installed filter instead of
        // adding it again.
        if (widget->acceptDrops())
            widget->installEventFilter(this);
    }
}

void TVelbrantMainForm::LoadAboutText()
{
    ui->AboutMemo->setPlainText(FromUtf8(BuiltInAboutText(m_cipherPage->Rijndael())));
}

// ---- Main notebook

void TVelbrantMainForm::MainNotebookChange(int index)
{
    // Compares pages, not positions, so the tabs can be reordered freely. An index of -1, for a
    // notebook without pages, gives a null page that matches none of the cases.
    const QWidget* page = ui->MainNotebook->widget(index);
    if (page == ui->PasswordSheet)
        ui->CommonPhrase->setFocus();
    else if (page == ui->OpenTextSheet)
        ui->OpenText->setFocus();
    else if (page == ui->EncryptionSheet)
        ui->EncryptButton->setFocus();
}

// ---- The pages' handlers

void TVelbrantMainForm::PasswordNotebookChange(int index)
{
    // From here on the handlers only pass the call to a page. They catch nothing themselves: the
    // Guard belongs to the connection, so code that calls one directly has to deal with its
    // exceptions.
    m_diaryPage->PasswordNotebookChange(index);
}
void TVelbrantMainForm::PasswdCheckboxChange()
{
    m_diaryPage->PasswdCheckboxChange();
}
void TVelbrantMainForm::FahrenheitChange()
{
    m_diaryPage->FahrenheitChange();
}
void TVelbrantMainForm::TemperatureChange()
{
    m_diaryPage->TemperatureChange();
}
void TVelbrantMainForm::HowManyChange()
{
    m_diaryPage->HowManyChange();
}
void TVelbrantMainForm::CalendarChange()
{
    m_diaryPage->CalendarChange();
}
void TVelbrantMainForm::CommonPhraseChange()
{
    m_diaryPage->CommonPhraseChange();
}
void TVelbrantMainForm::CopyPasswordToClipboardClick()
{
    m_diaryPage->CopyPasswordToClipboardClick();
}
void TVelbrantMainForm::PasswordPageChecksumCalculate(int pageIndex)
{
    m_diaryPage->PasswordPageChecksumCalculate(pageIndex);
}
QString TVelbrantMainForm::CalculatePassword()
{
    return m_diaryPage->CalculatePassword();
}
std::string TVelbrantMainForm::GetPasswordCode(int itemIndex) const
{
    return m_diaryPage->GetPasswordCode(itemIndex);
}

void TVelbrantMainForm::BuildStateText()
{
    m_diaryPage->BuildStateText();
}
void TVelbrantMainForm::MakeDefaultState()
{
    m_diaryPage->MakeDefaultState();
}
void TVelbrantMainForm::ApplyState()
{
    m_diaryPage->ApplyState();
}
void TVelbrantMainForm::DefaultStateButtonClick()
{
    m_diaryPage->DefaultStateButtonClick();
}
void TVelbrantMainForm::SaveStateButtonClick()
{
    m_diaryPage->SaveStateButtonClick();
}
void TVelbrantMainForm::LoadStateButtonClick()
{
    m_diaryPage->LoadStateButtonClick();
}
void TVelbrantMainForm::ExportStateButtonClick()
{
    m_diaryPage->ExportStateButtonClick();
}
void TVelbrantMainForm::ImportStateClick()
{
    m_diaryPage->ImportStateClick();
}
const StateLines& TVelbrantMainForm::StateText() const
{
    return m_diaryPage->StateText();
}

void TVelbrantMainForm::EncryptButtonClick()
{
    m_cipherPage->EncryptButtonClick();
}
void TVelbrantMainForm::DecryptButtonClick()
{
    m_cipherPage->DecryptButtonClick();
}

void TVelbrantMainForm::OpenFileNameBrowseClick()
{
    m_steganographyPage->OpenFileNameBrowseClick();
}
void TVelbrantMainForm::OpenFileNameEditAcceptFileName(const QString& fileName)
{
    m_steganographyPage->OpenFileNameEditAcceptFileName(fileName);
}
void TVelbrantMainForm::OpenFileNameEditReturnPressed()
{
    m_steganographyPage->OpenFileNameEditReturnPressed();
}
void TVelbrantMainForm::SteganoInsertClick()
{
    m_steganographyPage->SteganoInsertClick();
}
void TVelbrantMainForm::SteganoExtractButtonClick()
{
    m_steganographyPage->SteganoExtractButtonClick();
}
void TVelbrantMainForm::RunExtract(bool quiet)
{
    m_steganographyPage->RunExtract(quiet);
}
void TVelbrantMainForm::SteganoAlgorithmSelectionClick()
{
    m_steganographyPage->SteganoAlgorithmSelectionClick();
}
void TVelbrantMainForm::ClearToZeroClick()
{
    m_steganographyPage->ClearToZeroClick();
}
void TVelbrantMainForm::RandomClearButtonClick()
{
    m_steganographyPage->RandomClearButtonClick();
}
void TVelbrantMainForm::RedPlaneChange()
{
    // Serves the three colour planes and the colour box alike, and is not told which of them
    // changed.
    m_steganographyPage->RedPlaneChange();
}
void TVelbrantMainForm::SteganographyPageControlChange(int index)
{
    m_steganographyPage->SteganographyPageControlChange(index);
}
void TVelbrantMainForm::ImageSaveAsClick()
{
    m_steganographyPage->ImageSaveAsClick();
}
void TVelbrantMainForm::CovertImageSaveAsClick()
{
    m_steganographyPage->CovertImageSaveAsClick();
}
const Picture& TVelbrantMainForm::OpenImagePicture() const
{
    return m_steganographyPage->Session().Current();
}
int TVelbrantMainForm::FramesLooked() const
{
    return m_steganographyPage->Session().Looked().Reads();
}
bool TVelbrantMainForm::HasUnsavedWork() const
{
    return m_steganographyPage->Session().Unsaved();
}

void TVelbrantMainForm::OpenPictureFromOutside(const QString& fileName)
{
    // This call does not come through a connected signal, so it needs a Guard of its own.
    Guard([&] { OpenFileNameEditAcceptFileName(fileName); });
}

bool TVelbrantMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes are noted and then passed on, because the widget still has to handle them. Widgets
    // filtered for their drops send theirs here as well, so the watched object goes along to tell
    // them apart.
    if (event->type() == QEvent::Resize)
        m_views->ViewportResized(watched);
    // Returning true ends the event here, so a text field does not also insert the dropped file's
    // address as text.
    if (TakePictureDrop(event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Title, status bar, unsaved work

void TVelbrantMainForm::UpdateTitle()
{
    // "[*]" is Qt's changed-marker placeholder; a caption that holds one literally is escaped by doubling.
    QString caption = m_caption;
    caption.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    const PictureSession& session = m_steganographyPage->Session();
    // Without a picture name the caption stands alone. It holds no live placeholder, so there is
    // no place for a changed mark to appear.
    if (session.Name().isEmpty()) {
        setWindowTitle(caption);
        return;
    }
    QString name = session.Name();
    name.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    // The title with its placeholder goes in before the modified flag, as Qt warns about a
    // modified window whose title has none. For a.png with unsaved changes and the caption
    // Velbrant, platforms that mark changes with an asterisk show "a.png* - Velbrant".
    setWindowTitle(name + QStringLiteral("[*] - ") + caption);
    setWindowModified(session.Unsaved());
}

// The caption lives in the title and in the diary, so it has to be changed through here to keep
// the two the same.
void TVelbrantMainForm::SetProgramCaption(const QString& caption)
{
    m_caption = caption;
    m_diary.setCaption(ToUtf8(caption));
    UpdateTitle();
}

void TVelbrantMainForm::closeEvent(QCloseEvent* event)
{
    // Starts as true, so if ConfirmDiscard throws, the error is reported and the window still
    // closes; starting from false, a question that fails every time would leave a window that
    // cannot be closed.
    bool leave = true;
    Guard([&] { leave = m_steganographyPage->ConfirmDiscard(); });
    if (leave)
        event->accept();
    else
        event->ignore();
}

void TVelbrantMainForm::ShowStatus(const QString& text)
{
    // Without a timeout the message stays until another replaces it. The messageChanged signal it
    // causes also puts the text into the bar's tooltip.
    ui->StatusBar->showMessage(text);
}

// ---- Views, keyboard and screen readers

void TVelbrantMainForm::SetViewsFit(bool fit)
{
    m_views->SetFit(fit);
}

void TVelbrantMainForm::DescribeControls()
{
    // A label names its field for a screen reader and, with a mnemonic, for the keyboard.
    ui->TemperatureLabel->setBuddy(m_diaryPage->Temperature());
    ui->HowManyLabel->setBuddy(m_diaryPage->HowMany());
    // A label can have only one buddy, so the label of a group leads to a single control in it:
    // ChooseRijndael for the method, RedPlane for the display.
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
    // QT_TR_NOOP only marks the literals for the translation tools, which cannot see through the
    // variable here; tr does the lookup at run time. An entry added without the macro would stay
    // untranslated.
    for (const auto& [widget, name] : names)
        widget->setAccessibleName(tr(name));
}
