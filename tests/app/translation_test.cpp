// The window in another language: captions and messages through Qt's translators, the core's English untouched.
#include "windowtest.h"

#include "analysis/detectability.h"
#include "app/corewords.h"
#include "app/diarycaptions.h"
#include "app/translations.h"
#include "crypto/VCblockciphers.h"
#include "crypto/VCrijndael.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "password/items.h"
#include "password/password.h"
#include "password/statefile.h"
#include "support/noisepicture.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <memory>
#include <optional>
#include <random>

namespace {

// The first bytes of a PNG file and nothing more.
QByteArray PngHead()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ToQImage(NoisePicture(16, 16, 9)).save(&buffer, "PNG");
    return bytes.left(bytes.size() / 2);
}

const QLocale kGerman(QLocale::German, QLocale::Germany);

// Loads the German translation as a German desktop would, and the English window back at the end.
class GermanWindow
{
public:
    GermanWindow()
    {
        m_loaded = LoadTranslations(kGerman);
        QLocale::setDefault(kGerman);
    }
    ~GermanWindow()
    {
        UnloadTranslations();
        QLocale::setDefault(m_before);
    }
    GermanWindow(const GermanWindow&) = delete;
    GermanWindow& operator=(const GermanWindow&) = delete;
    bool loaded() const { return m_loaded; }

private:
    QLocale m_before;
    bool m_loaded = false;
};

// One diary with boxes on every page, the calendar date among them, both numbers and a phrase of its own.
void EnterDiary(TVelbrantMainForm& window)
{
    for (const char* name :
         {"Terrific", "Yoga", "Rain", "Fahrenheit", "Fox", "UseCalendar", "Birthday", "Compost", "Tsunami", "Charity"})
        Child<QCheckBox>(&window, name)->setChecked(true);
    Child<QSpinBox>(&window, "Temperature")->setValue(68);
    Child<QSpinBox>(&window, "HowMany")->setValue(3);
    Child<QLineEdit>(&window, "CommonPhrase")->setText(QStringLiteral("über den Fluss"));
}

struct DiaryResult
{
    QString password, hex;
    QStringList checksums;
};

DiaryResult Results(TVelbrantMainForm& window)
{
    DiaryResult result;
    result.password = Child<QLineEdit>(&window, "PasswdEdit")->text();
    result.hex = Child<QLineEdit>(&window, "PasswdHexEdit")->text();
    auto* pages = Child<QTabWidget>(&window, "PasswordNotebook");
    // A page's checksum is computed when a box of that page changes while it is shown.
    for (int page = 0; page < kDiaryPageCount; ++page) {
        pages->setCurrentIndex(page);
        QCheckBox* box = nullptr;
        for (QCheckBox* candidate : pages->widget(page)->findChildren<QCheckBox*>()) {
            if (candidate->objectName() != QLatin1String("Fahrenheit"))
                box = candidate;
        }
        box->toggle();
        box->toggle();
    }
    for (int k = 1; k <= kDiaryPageCount; ++k)
        result.checksums
            << Child<QLineEdit>(&window, QStringLiteral("Checksum%1").arg(k).toLatin1().constData())->text();
    return result;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Inserts the text into the picture with the window's chosen method and saves the result; the saved file's bytes.
QByteArray HideAndSave(TVelbrantMainForm& window, DialogRecorder& dialogs, const QString& picture, const QString& saved)
{
    window.OpenPictureFromOutside(picture);
    Child<QCheckBox>(&window, "UsePasswordCheckBox")->setChecked(true);
    Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("Treffen am alten Baum um zwölf."));
    Child<QPushButton>(&window, "SteganoInsert")->click();
    dialogs.nextFileName = saved;
    Child<QPushButton>(&window, "ImageSaveAs")->click();
    return FileBytes(saved);
}

// What a person reads on a control: its caption, its tool tip, its place holder, its accessible name.
struct ShownText
{
    QString where;
    QString text;
};

void Add(QList<ShownText>& texts, const QObject* object, const char* what, const QString& text)
{
    texts.append({object->objectName() + QLatin1Char('.') + QLatin1String(what), text});
}

QList<ShownText> ShownTexts(QWidget* window)
{
    QList<ShownText> texts;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        Add(texts, widget, "toolTip", widget->toolTip());
        Add(texts, widget, "accessibleName", widget->accessibleName());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Add(texts, widget, "text", button->text());
        if (auto* label = qobject_cast<QLabel*>(widget))
            Add(texts, widget, "text", label->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            Add(texts, widget, "title", group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            Add(texts, widget, "placeholderText", edit->placeholderText());
        if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                Add(texts, widget, "tabText", tabs->tabText(i));
                Add(texts, widget, "tabToolTip", tabs->tabToolTip(i));
            }
        }
    }
    for (const QAction* action : window->findChildren<QAction*>()) {
        Add(texts, action, "text", action->text());
        Add(texts, action, "toolTip", action->toolTip());
    }
    return texts;
}

// Qt's own widgets inside ours: their texts are Qt's to translate, and the calendar's follow the locale.
bool InsideQtWidget(const QString& where)
{
    return where.startsWith(QLatin1String("qt_")) || where.startsWith(QLatin1Char('.'));
}

// The letter after a lone "&", lower case; none when the text has no mnemonic.
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

// Mnemonics that two controls on screen at the same time share, page by page.
QStringList MnemonicClashes(TVelbrantMainForm& window)
{
    QStringList clashes;
    const auto check = [&clashes, &window](const QString& where) {
        QMap<QChar, QStringList> owners;
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisible())
                continue;
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
                text = label->text();
            if (const QChar key = Mnemonic(text); !key.isNull())
                owners[key] << widget->objectName();
            if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (const QChar key = Mnemonic(tabs->tabText(i)); !key.isNull())
                        owners[key] << tabs->objectName() + QLatin1Char('/') + tabs->tabText(i);
                }
            }
        }
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            if (it.value().size() > 1)
                clashes << where + QStringLiteral(": Alt+") + it.key() + QStringLiteral(" for ") +
                               it.value().join(QStringLiteral(", "));
        }
    };
    window.resize(window.minimumSize());
    ShowAndActivate(&window);
    auto* main = Child<QTabWidget>(&window, "MainNotebook");
    for (int i = 0; i < main->count(); ++i) {
        main->setCurrentIndex(i);
        const QList<QTabWidget*> inner = main->currentWidget()->findChildren<QTabWidget*>();
        if (inner.isEmpty())
            check(main->tabText(i));
        for (QTabWidget* pages : inner) {
            for (int j = 0; j < pages->count(); ++j) {
                pages->setCurrentIndex(j);
                check(main->tabText(i) + QLatin1Char('/') + pages->tabText(j));
            }
        }
    }
    return clashes;
}

// The page tabs, the Method page's check boxes and the buttons of the unsaved-work question that have no Alt letter,
// and the question's letters that two of its buttons share.
QStringList MissingOrSharedMnemonics(TVelbrantMainForm& window)
{
    QStringList wrong;
    for (const QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (Mnemonic(tabs->tabText(i)).isNull())
                wrong << tabs->objectName() + QLatin1Char('/') + tabs->tabText(i);
        }
    }
    for (const QCheckBox* box : Child<QWidget>(&window, "SteganoSheet")->findChildren<QCheckBox*>()) {
        if (Mnemonic(box->text()).isNull())
            wrong << box->objectName() + QStringLiteral(": ") + box->text();
    }
    const std::unique_ptr<QMessageBox> question = UnsavedQuestionBox(&window, QStringLiteral("unsaved?"));
    QMap<QChar, QStringList> owners;
    const QList<QAbstractButton*> buttons = question->buttons();
    for (const QAbstractButton* button : buttons) {
        const QChar key = Mnemonic(button->text());
        if (key.isNull())
            wrong << QStringLiteral("question: ") + button->text();
        else
            owners[key] << button->text();
    }
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it.value().size() > 1)
            wrong << QStringLiteral("question: Alt+") + it.key() + QStringLiteral(" for ") +
                         it.value().join(QStringLiteral(", "));
    }
    if (buttons.size() != 3)
        wrong << QStringLiteral("question: %1 buttons").arg(buttons.size());
    return wrong;
}

// Texts that are the same in German: names, units, figures and words German took over as they are.
bool SameInGerman(const QString& text)
{
    static const QSet<QString> kept = {
        QStringLiteral("Velbrant"),   QStringLiteral("velbrant"),      QStringLiteral("Rijndael"),
        QStringLiteral("TwoFish"),    QStringLiteral("Serpent"),       QStringLiteral("Random X"),
        QStringLiteral("Fahrenheit"), QStringLiteral("Yoga"),          QStringLiteral("warm"),
        QStringLiteral("Tsunami"),    QStringLiteral("Tornado"),       QStringLiteral("Bus"),
        QStringLiteral("Explosion"),  QStringLiteral("Demonstration"), QStringLiteral("Status"),
    };
    // A text without two letters in a row is a figure, a unit or a sign ("21", "\u00B0C", "1:1").
    return kept.contains(text) || !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
}

QStringList Placeholders(const QString& text)
{
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("%[1-9]")).globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

struct TsMessage
{
    QString context, source, translation;
    bool unfinished = false;
};

QList<TsMessage> ReadTs(const QString& path)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    // lupdate writes a carriage return as <byte value="xd"/>.
    QString* text = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("message")) {
                message = TsMessage{context, {}, {}, false};
            } else if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                text = &message.source;
            } else if (xml.name() == QLatin1String("translation")) {
                text = &message.translation;
                message.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            } else if (xml.name() == QLatin1String("byte") && text) {
                *text += QChar(xml.attributes().value(QLatin1String("value")).mid(1).toInt(nullptr, 16));
            }
        } else if (xml.isCharacters() && text) {
            *text += xml.text();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("source") || xml.name() == QLatin1String("translation"))
                text = nullptr;
            else if (xml.name() == QLatin1String("message"))
                messages << message;
        }
    }
    return xml.hasError() ? QList<TsMessage>() : messages;
}

} // namespace

class TranslationTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void cleanup() { UnloadTranslations(); }

    // lupdate only sees the captions listed in the window; a caption added to the diary table must be listed too.
    void everyCaptionOfTheDiaryTableIsListedForTranslation()
    {
        QSet<QString> table, pages;
        for (const PasswordItem& item : kPasswordItems) {
            if (item.kind == ItemKind::CheckBox)
                table << QString::fromUtf8(item.caption);
        }
        for (const char* caption : kDiaryPageCaptions)
            pages << QString::fromUtf8(caption);
        QSet<QString> listed, listedPages;
        for (const char* caption : TranslatableItemCaptions())
            listed << QString::fromUtf8(caption);
        for (const char* caption : TranslatablePageCaptions())
            listedPages << QString::fromUtf8(caption).remove(QLatin1Char('&'));
        QCOMPARE(listed, table);
        QCOMPARE(listedPages, pages);
    }

    // Every text has its German, with the same figures and names in it; a text copied over untranslated is a
    // fault unless German says it the same way.
    void theGermanTranslationIsCompleteAndKeepsEveryPlaceholder()
    {
        const QList<TsMessage> messages = ReadTs(QStringLiteral(VELBRANT_TRANSLATIONS "/velbrant_de.ts"));
        QVERIFY(messages.size() > kPasswordItemCount);
        QStringList faults;
        for (const TsMessage& message : messages) {
            const QString where = message.context + QStringLiteral(": ") + message.source;
            if (message.unfinished || message.translation.isEmpty())
                faults << where + QStringLiteral(" has no German");
            else if (Placeholders(message.translation) != Placeholders(message.source))
                faults << where + QStringLiteral(" loses or adds a placeholder");
            else if (message.translation == message.source && !SameInGerman(message.source))
                faults << where + QStringLiteral(" stays English");
            if (message.source.count(QLatin1Char('\r')) != message.translation.count(QLatin1Char('\r')))
                faults << where + QStringLiteral(" has other lines");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void theGermanWindowGivesTheEnglishPasswordChecksumsAndState()
    {
        DialogRecorder dialogs;
        DiaryResult english;
        QByteArray englishState;
        {
            TVelbrantMainForm window;
            EnterDiary(window);
            english = Results(window);
            dialogs.nextFileName = m_dir.filePath(QStringLiteral("english.txt"));
            Child<QPushButton>(&window, "SaveStateButton")->click();
            englishState = FileBytes(dialogs.nextFileName);
        }
        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        // Proof that the window speaks German, so that the equalities below mean something.
        QCOMPARE(Child<QCheckBox>(&window, "Terrific")->text(), QStringLiteral("Mir geht es großartig"));
        QCOMPARE(Child<QTabWidget>(&window, "PasswordNotebook")->tabText(0), QStringLiteral("&Befinden"));
        EnterDiary(window);
        const DiaryResult inGerman = Results(window);
        QCOMPARE(inGerman.password.size(), 32);
        QCOMPARE(inGerman.password, english.password);
        QCOMPARE(inGerman.hex, english.hex);
        QCOMPARE(inGerman.checksums, english.checksums);

        // The state text differs only in its calendar time, which each window takes from its start.
        dialogs.nextFileName = m_dir.filePath(QStringLiteral("german.txt"));
        Child<QPushButton>(&window, "SaveStateButton")->click();
        const QByteArray germanState = FileBytes(dialogs.nextFileName);
        const QRegularExpression calendar(QStringLiteral("(?m)^Calendar=.*$"));
        QVERIFY(englishState.contains("[PasswordState]"));
        QCOMPARE(QString::fromUtf8(germanState).remove(calendar), QString::fromUtf8(englishState).remove(calendar));
        QVERIFY(dialogs.entries.isEmpty());
    }

    void aStateSavedInOneLanguageLoadsInTheOther()
    {
        DialogRecorder dialogs;
        const QString fromEnglish = m_dir.filePath(QStringLiteral("from-english.txt"));
        const QString fromGerman = m_dir.filePath(QStringLiteral("from-german.txt"));
        const QString backInEnglish = m_dir.filePath(QStringLiteral("back-in-english.txt"));
        DiaryResult english;
        {
            TVelbrantMainForm window;
            EnterDiary(window);
            english = Results(window);
            dialogs.nextFileName = fromEnglish;
            Child<QPushButton>(&window, "SaveStateButton")->click();
        }
        {
            const GermanWindow german;
            QVERIFY(german.loaded());
            TVelbrantMainForm window;
            dialogs.nextFileName = fromEnglish;
            Child<QPushButton>(&window, "LoadStateButton")->click();
            QVERIFY(Child<QCheckBox>(&window, "Birthday")->isChecked());
            QCOMPARE(Child<QLineEdit>(&window, "CommonPhrase")->text(), QStringLiteral("über den Fluss"));
            QCOMPARE(Results(window).password, english.password);
            dialogs.nextFileName = fromGerman;
            Child<QPushButton>(&window, "SaveStateButton")->click();
        }
        TVelbrantMainForm window;
        dialogs.nextFileName = fromGerman;
        Child<QPushButton>(&window, "LoadStateButton")->click();
        QCOMPARE(Results(window).password, english.password);
        dialogs.nextFileName = backInEnglish;
        Child<QPushButton>(&window, "SaveStateButton")->click();
        // The German window wrote what it read, to the byte; the calendar time came with the state.
        QCOMPARE(FileBytes(fromGerman), FileBytes(fromEnglish));
        QCOMPARE(FileBytes(backInEnglish), FileBytes(fromEnglish));
        QVERIFY(dialogs.entries.isEmpty());
    }

    void aMessageHiddenUnderGermanIsBitForBitTheEnglishOne()
    {
        DialogRecorder dialogs;
        const QString picture = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(ToQImage(NoisePicture(96, 64, 11)).save(picture));
        QByteArray english;
        QString englishCipher;
        {
            TVelbrantMainForm window;
            EnterDiary(window);
            english = HideAndSave(window, dialogs, picture, m_dir.filePath(QStringLiteral("english.png")));
            Child<QPushButton>(&window, "EncryptButton")->click();
            englishCipher = Child<QPlainTextEdit>(&window, "EncryptedText")->toPlainText();
        }
        QVERIFY(!english.isEmpty());
        QVERIFY(!englishCipher.isEmpty());
        const QStringList englishMessages = dialogs.texts();
        QVERIFY2(englishMessages.join(QLatin1Char('|')).contains(QStringLiteral("Message has been successfully")),
                 qPrintable(englishMessages.join(QLatin1Char('|'))));
        dialogs.entries.clear();

        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        EnterDiary(window);
        QCOMPARE(HideAndSave(window, dialogs, picture, m_dir.filePath(QStringLiteral("german.png"))), english);
        QVERIFY2(dialogs.texts().join(QLatin1Char('|')).contains(QStringLiteral("Die Nachricht wurde erfolgreich")),
                 qPrintable(dialogs.texts().join(QLatin1Char('|'))));
        // The English window's cipher text deciphers under the German one.
        Child<QPlainTextEdit>(&window, "OpenText")->clear();
        Child<QPlainTextEdit>(&window, "EncryptedText")->setPlainText(englishCipher);
        Child<QPushButton>(&window, "DecryptButton")->click();
        QCOMPARE(Child<QPlainTextEdit>(&window, "OpenText")->toPlainText(),
                 QStringLiteral("Treffen am alten Baum um zwölf."));
        // And the picture hidden under English gives its message back under German.
        dialogs.entries.clear();
        window.OpenPictureFromOutside(m_dir.filePath(QStringLiteral("english.png")));
        QVERIFY2(dialogs.texts().join(QLatin1Char('|')).startsWith(QStringLiteral("Eine geheime Nachricht")),
                 qPrintable(dialogs.texts().join(QLatin1Char('|'))));
    }

    // Every text a person reads in the German window, against the same control's text in the English one.
    void theGermanWindowShowsNoEnglishText()
    {
        DialogRecorder dialogs;
        QList<ShownText> english;
        {
            TVelbrantMainForm window;
            english = ShownTexts(&window);
        }
        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        const QList<ShownText> inGerman = ShownTexts(&window);
        QCOMPARE(inGerman.size(), english.size());
        QStringList untranslated;
        int compared = 0;
        for (qsizetype i = 0; i < english.size(); ++i) {
            QCOMPARE(inGerman[i].where, english[i].where);
            if (english[i].text.isEmpty() || InsideQtWidget(english[i].where))
                continue;
            ++compared;
            if (inGerman[i].text == english[i].text && !SameInGerman(english[i].text))
                untranslated << english[i].where + QStringLiteral(": ") + english[i].text;
        }
        QVERIFY(compared > kPasswordItemCount);
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QLatin1Char('\n'))));
    }

    void mnemonicsDoNotCollideOnAPageInEitherLanguage()
    {
        DialogRecorder dialogs;
        {
            TVelbrantMainForm window;
            const QStringList clashes = MnemonicClashes(window);
            QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
        }
        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        QCOMPARE(Child<QPushButton>(&window, "SteganoInsert")->text(), QStringLiteral("Ein&betten"));
        const QStringList clashes = MnemonicClashes(window);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // A keyboard user reaches every page, the Method page's options and the question's answers by an Alt letter; the
    // test above holds them apart from the rest of each page.
    void pagesOptionsAndTheUnsavedQuestionHaveAltLettersInEitherLanguage()
    {
        DialogRecorder dialogs;
        for (const bool inGerman : {false, true}) {
            std::optional<GermanWindow> german;
            if (inGerman)
                QVERIFY(german.emplace().loaded());
            TVelbrantMainForm window;
            QCOMPARE(Child<QCheckBox>(&window, "UsePasswordCheckBox")->text(),
                     inGerman ? QStringLiteral("Passwort &verwenden") : QStringLiteral("&Use password"));
            const QStringList wrong = MissingOrSharedMnemonics(window);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        }
    }

    // The file dialogs' filter names are the window's texts too.
    void thePictureDialogsFiltersAreGerman()
    {
        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        DialogRecorder dialogs(&window);
        Child<QAbstractButton>(&window, "OpenFileNameBrowse")->click();
        QCOMPARE(dialogs.requests.size(), 1);
        const QString open = dialogs.requests[0].filter;
        QVERIFY2(open.startsWith(QLatin1String("Bilder (*.")) && open.endsWith(QLatin1String(");;Alle Dateien (*)")),
                 qPrintable(open));
        for (const char* button : {"ImageSaveAs", "CovertImageSaveAs"}) {
            Child<QAbstractButton>(&window, button)->click();
            QCOMPARE(dialogs.requests.last().filter, QStringLiteral("PNG-Bild (*.png);;BMP-Bild (*.bmp)"));
        }
    }

    // The readout's figures keep three decimals, rounded as the tool rounds them, with the locale's separator.
    void theDetectabilityReadoutUsesTheLocalesDecimalSeparator()
    {
        Detectability d;
        d.weightedStego = {0.3124, -0.25, 1.7};
        d.samplePairs = {0.29951, -28.5, 0.5556};
        d.sequentialSpan = 0.0625; // half way between two shown figures
        d.verdict = Verdict::Sequential;
        QCOMPARE(CoreWords::detectabilitySummary(d), QStringLiteral("weighted stego R 0.312 G 0.000 B 1.000\n"
                                                                    "sample pairs R 0.300 G 0.000 B 0.556, chi-square "
                                                                    "span 0.062\n"
                                                                    "A hidden message starting at the top is plain "
                                                                    "to see"));
        const GermanWindow german;
        QVERIFY(german.loaded());
        QCOMPARE(CoreWords::detectabilitySummary(d),
                 QStringLiteral("gewichtete Stego-Schätzung R 0,312 G 0,000 B 1,000\n"
                                "Wertepaare R 0,300 G 0,000 B 0,556, Chi-Quadrat-Spanne 0,062\n"
                                "Eine Nachricht, die oben im Bild beginnt, ist deutlich zu erkennen"));
    }

    // Every load and save refusal in German, its file name and the system's own words kept as they are.
    void theLoadAndSaveRefusalsAreGerman()
    {
        const Picture photo = NoisePicture(64, 48, 5);
        const QList<LoadResult> loads = {
            LoadPicture(QStringLiteral("/nonexistent/photo 1.png")),
            LoadPicture(QStringLiteral("/tmp")),
            LoadPictureFromBytes(QByteArray(), QStringLiteral("empty.png")),
            LoadPictureFromBytes(QByteArray("not a picture"), QStringLiteral("photo.xyz")),
            LoadPictureFromBytes(QByteArray("not a picture"), QStringLiteral("photo")),
            LoadPictureFromBytes(PngHead(), QStringLiteral("cut.png")),
        };
        const QList<SaveResult> saves = {
            SavePicture(photo, QStringLiteral("/nonexistent/folder/out.png"), ImageFormat::Png),
            SavePictureByExtension(photo, QStringLiteral("/tmp/out.xyz")),
            SavePicture(Picture(), QStringLiteral("/tmp/out.png"), ImageFormat::Png),
        };
        QStringList english;
        for (const LoadResult& load : loads)
            english << CoreWords::cannotLoad(load.name, load.problem);
        for (const SaveResult& save : saves)
            english << CoreWords::cannotSave(save.name, save.problem);
        QCOMPARE(english.constFirst(), QStringLiteral("Cannot load picture \"/nonexistent/photo 1.png\": the file does "
                                                      "not exist."));
        const GermanWindow german;
        QVERIFY(german.loaded());
        QStringList shown;
        for (const LoadResult& load : loads)
            shown << CoreWords::cannotLoad(load.name, load.problem);
        for (const SaveResult& save : saves)
            shown << CoreWords::cannotSave(save.name, save.problem);
        QCOMPARE(shown.constFirst(),
                 QStringLiteral("Das Bild „/nonexistent/photo 1.png“ kann nicht geladen werden: die Datei existiert "
                                "nicht."));
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(shown[i].startsWith(QStringLiteral("Das Bild „")), qPrintable(shown[i]));
            QVERIFY2(!shown[i].contains(QLatin1String(" the ")), qPrintable(shown[i]));
            QVERIFY2(shown[i] != english[i], qPrintable(shown[i]));
        }
        // A name holding a placeholder is not filled a second time.
        QCOMPARE(CoreWords::cannotLoad(QStringLiteral("%2"), Problem(PictureProblemKind::Missing)),
                 QStringLiteral("Das Bild „%2“ kann nicht geladen werden: die Datei existiert nicht."));
        // Every cause of a failed write, the PNG writer's own included.
        PictureProblem written = Problem(PictureProblemKind::WritingFailed);
        written.format = QStringLiteral("PNG");
        for (const PictureProblemKind kind :
             {PictureProblemKind::PngBandsOutOfOrder, PictureProblemKind::PngCompressorRoom,
              PictureProblemKind::PngBandNotJoined, PictureProblemKind::NoMemory, PictureProblemKind::NoSpace})
            written.causes << Problem(kind);
        QCOMPARE(CoreWords::pictureProblem(written),
                 QStringLiteral("das Schreiben als PNG ist fehlgeschlagen (die Streifen kamen in falscher Reihenfolge; "
                                "dem Kompressor fehlte der Platz; der komprimierte Streifen ließ sich nicht an den "
                                "nächsten anfügen; der Speicher reicht nicht; Auf dem Datenträger ist kein Platz "
                                "mehr)"));
    }

    // The longer German captions still fit when the window is as small as it may be.
    void germanCaptionsAreNotClippedAtTheMinimumSize()
    {
        DialogRecorder dialogs;
        const GermanWindow german;
        QVERIFY(german.loaded());
        TVelbrantMainForm window;
        window.resize(window.minimumSize());
        ShowAndActivate(&window);
        QStringList clipped;
        const auto check = [&clipped](QWidget* page) {
            for (QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisible() || InsideQtWidget(widget->objectName()))
                    continue;
                const bool hasText =
                    (qobject_cast<QAbstractButton*>(widget) &&
                     !qobject_cast<QAbstractButton*>(widget)->text().isEmpty()) ||
                    (qobject_cast<QLabel*>(widget) && !qobject_cast<QLabel*>(widget)->text().isEmpty() &&
                     !qobject_cast<QLabel*>(widget)->wordWrap());
                // Only the width: the rows of a page share its height alike in every language.
                if (hasText && widget->width() < widget->sizeHint().width())
                    clipped << QStringLiteral("%1 is %2 wide, needs %3")
                                   .arg(widget->objectName())
                                   .arg(widget->width())
                                   .arg(widget->sizeHint().width());
                if (auto* tabs = qobject_cast<QTabBar*>(widget); tabs && tabs->sizeHint().width() > tabs->width())
                    clipped << QStringLiteral("tabs of %1").arg(widget->parentWidget()->objectName());
            }
        };
        auto* main = Child<QTabWidget>(&window, "MainNotebook");
        for (int i = 0; i < main->count(); ++i) {
            main->setCurrentIndex(i);
            for (QTabWidget* inner : main->currentWidget()->findChildren<QTabWidget*>()) {
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    QCoreApplication::processEvents();
                    check(inner->currentWidget());
                }
            }
            QCoreApplication::processEvents();
            check(main->currentWidget());
        }
        clipped.removeDuplicates();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
