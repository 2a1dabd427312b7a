// The English texts of every refusal and outcome the window shows and the tool prints, held to a table taken from
// the program's own output: a rewording of where these texts come from must leave each of them byte for byte.
#include "support/corruptingdisk.h"
#include "support/noisepicture.h"
#include "windowtest.h"

#include "app/translations.h"
#include "cli/command.h"
#include "crypto/generalrandom.h"
#include "crypto/message.h"
#include "imageio/imageio.h"
#include "stegano/commands.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <clocale>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// VELBRANT_TEST_DATA must be a string literal set by the build, because QStringLiteral takes
// nothing else. inTable() turns this prefix into DATA, so the tables do not depend on where the
// sources lie.
const QString kData = QStringLiteral(VELBRANT_TEST_DATA);

// False when the file cannot be opened or the write takes fewer bytes than given. WriteOnly
// truncates a file that is already there, so writing the same name again is fine. No Text flag is
// passed, so the bytes land on the disk unchanged. An empty array still makes the file, with 0
// bytes, and counts as success.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

KeyMaterial NoPasswordKey()
{
    return CalculateDigest("meadows");
}

// Each window starts from the default settings: a row's ticks ("Harder to detect") are kept in them.
struct FreshSettings
{
    // This runs as the constructor of a base class, so the settings are already empty when the
    // main form, a member of the derived Window, is built and can read them.
    FreshSettings() { QSettings().clear(); }
};

// A window with its dialogs answered, and what it showed: each box, then the status line.
struct Window : FreshSettings
{
    // Declared before the recorder, which takes its address. The recorder is therefore built after
    // the form and destroyed before it.
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};

    // Questions are answered yes unless a row says otherwise. The rows named "declined" set this
    // to false themselves before they click.
    Window() { dialogs.questionAnswer = true; }

    // The file name has to be in place before the click, because the handler asks for it while
    // click() is still running. When this returns, the load is over and its boxes and status line
    // can be read.
    void load(const QString& path)
    {
        dialogs.nextFileName = path;
        click("OpenFileNameBrowse");
    }
    // Through the button, as the user does: a handler's exception becomes the box the window shows for it.
    void click(const char* button) { Child<QAbstractButton>(&window, button)->click(); }
    // setChecked() emits toggled() but not clicked(), so a row reaches only what the form hangs on
    // the change of state. Ticking one radio button unticks the others of its exclusive group.
    void method(const char* button) { Child<QRadioButton>(&window, button)->setChecked(true); }
    void openText(const QString& text) { Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(text); }
    void cipherText(const QString& text) { Child<QPlainTextEdit>(&window, "EncryptedText")->setPlainText(text); }
    void check(const char* box, bool on = true) { Child<QCheckBox>(&window, box)->setChecked(on); }
    // Drops the recorded boxes but leaves the status bar alone. That is why a refused insert still
    // ends with the status line of the earlier load, such as "Loaded photo.png: ...".
    void forget() { dialogs.entries.clear(); }
    QString capacity() { return Child<QLabel>(&window, "CapacityLabel")->text(); }
    // The status line comes last and is added even when it is empty, so a window that was never
    // given a picture ends its list with the bare "status: ". A table entry must therefore hold
    // one more text than the boxes it expects.
    QStringList shown()
    {
        QStringList all = dialogs.texts();
        all << QStringLiteral("status: ") + Child<QStatusBar>(&window, "StatusBar")->currentMessage();
        return all;
    }
};

// One case of a window table. The action drives a window made for this row alone and returns the
// texts to compare. The expected list must match in number and order as well as in wording, with
// folders written as DIR and DATA.
struct WindowRow
{
    const char* name;
    std::function<QStringList(Window&)> action;
    QStringList expected;
};

// The tool in this process: its exit status, then standard error and standard output.
QStringList Tool(const QStringList& args, const std::string& input = "")
{
    // The list starts at the subcommand ("insert", "extract" and so on); no program name goes in
    // front of it, unlike the argv of main().
    std::vector<std::string> argv;
    for (const QString& arg : args)
        argv.push_back(arg.toStdString());
    // String streams take the place of the process's own, so a row can read back what the tool
    // wrote, and the test's own output stays apart from it.
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    CliIO io{in, out, err};
    const int rc = RunCli(argv, io);
    // The result has three entries whatever happened, so a tool table gives three strings even
    // where one is empty: {"rc 0", "", "secret"} is success with nothing on standard error. Both
    // streams are read as UTF-8.
    return {QStringLiteral("rc %1").arg(rc), QString::fromStdString(err.str()), QString::fromStdString(out.str())};
}

// As a C++ list of literals.
QString Literal(const QStringList& texts)
{
    QStringList quoted;
    // Each text is taken by value, because the replacements below change it and the caller's list
    // must stay as it was.
    for (QString text : texts) {
        // Backslashes go first. Done later, this step would double the ones added for quotes, \r
        // and \n: a"b must become a\"b, but with the quote handled first it would end as a\\"b,
        // which closes the literal too early.
        text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        text.replace(QLatin1Char('"'), QLatin1String("\\\""));
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        quoted << QLatin1Char('"') + text + QLatin1Char('"');
    }
    return QLatin1Char('{') + quoted.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// What stays as it is in every language: names of methods, ciphers and formats, file names, the system's own words.
const QStringList kNeverTranslated = {
    QStringLiteral("Random X"),
    QStringLiteral("Rijndael"),
    QStringLiteral("Twofish"),
    QStringLiteral("Serpent"),
    QStringLiteral("PNG"),
    QStringLiteral("BMP"),
    QStringLiteral("JPEG"),
    QStringLiteral("UTF-8"),
    QStringLiteral("MiB"),
    QStringLiteral("[PasswordState]"),
    QStringLiteral("status: "),
    QStringLiteral("No such file or directory"),
    QStringLiteral("Permission denied"),
};

// The text with every name that is never translated, and every file name, taken out.
QString WithoutNames(QString text)
{
    // Works on texts that inTable() has already shortened. It takes everything after the slash up
    // to a quote or white space, so it also catches names without an extension, such as DIR/noext
    // or the folder DIR/none, which the next pattern would miss.
    static const QRegularExpression fileName(QStringLiteral("(DIR|DATA)/[^\"“”\\s]*"));
    // Names shown without their folder: word characters, a dot, then two to four small letters or
    // digits, as in photo.png. Figures such as 0.33 match as well, which does no harm, since only
    // words are compared afterwards.
    static const QRegularExpression bareName(QStringLiteral("[\\w.-]+\\.[a-z0-9]{2,4}\\b"));
    // The section sign is no letter, so it never counts as a word in EnglishLeft(), and a run of
    // words that reaches across a removed name can be recognised by it.
    text.replace(fileName, QStringLiteral("\u00A7"));
    text.replace(bareName, QStringLiteral("\u00A7"));
    // The match is case-sensitive and also hits inside longer words, so a short or common name
    // added to the list would hide ordinary English from the check. "status: " becomes a lone
    // section sign.
    for (const QString& name : kNeverTranslated)
        text.replace(name, QStringLiteral("\u00A7"));
    return text;
}

// Three words in a row of the English text that the shown text still holds, or nothing.
QString EnglishLeft(const QString& english, const QString& shown)
{
    // Both sides lose their names in the same way. Otherwise a run of words that includes a method
    // or file name would be found in a correct translation too.
    const QString from = WithoutNames(english);
    const QString in = WithoutNames(shown);
    static const QRegularExpression word(QStringLiteral("[A-Za-z']+"));
    QList<QRegularExpressionMatch> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(from))
        words << match;
    // The index is signed and the test is k + 2 < size, so a text of fewer than three words gives
    // no run at all and the function returns an empty string. walkInGerman() covers such short
    // texts with a separate comparison.
    for (qsizetype k = 0; k + 2 < words.size(); ++k) {
        const qsizetype start = words[k].capturedStart();
        // The run is cut from the text itself, with the spaces, figures and punctuation between
        // its words, so it matches only where those agree too. "Please load an image first." gives
        // "Please load an", "load an image" and "an image first".
        const QString run = from.mid(start, words[k + 2].capturedEnd() - start);
        // Runs across a removed name are skipped. From "Loaded photo.png: 100 x 100 pixels, PNG;
        // no message found" the runs up to "pixels, PNG; no message" all hold the sign, which
        // leaves "no message found" as the one that is looked for.
        if (!run.contains(QChar(0x00A7)) && in.contains(run))
            return run;
    }
    return {};
}

// One case of a tool table. Its action takes no argument, since the tool needs no window; it
// usually returns the three entries of Tool(), and runRows() reads the name and the expected list
// just as it does for WindowRow.
struct ToolRow
{
    const char* name;
    std::function<QStringList()> action;
    QStringList expected;
};

} // namespace

// initTestCase() fills one temporary folder, and the slots after it describe their cases as rows
// over those files. Qt Test calls private slots in the order they are declared, and files made by
// one slot stay for the next, so moving a slot can change what a later row finds on the disk.
class EnglishMessagesTest : public QObject
{
    Q_OBJECT

private:
    // The folder and all it holds are removed when the test object is destroyed. Its name differs
    // from run to run, which is why inTable() has to hide it.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Full paths of the shared files, set once in initTestCase(). Rows must not save over them,
    // because later rows load them again and expect the same figures.
    QString m_photo, m_smooth, m_small, m_naive, m_encrypted, m_oddFlag, m_state;

    // Hides the text in the same 100 x 100 noise picture that photo.png holds and saves it as PNG.
    // The flag is passed on as it is, so a value of neither known kind can be stored as well. If
    // the insertion or the saving fails, the result is an empty string, which the caller has to
    // check.
    QString hidden(const QString& name, const std::string& text, int flag, SteganoMethod method)
    {
        const InsertOutcome inserted = InsertCommand(NoisePicture(100, 100, 7), text, flag, method, NoPasswordKey());
        const QString file = path(name);
        return inserted.ok && SavePicture(inserted.picture, file, ImageFormat::Png).ok ? file : QString();
    }

    // Names in the texts are those of this run's folder: the table holds them as DIR.
    QStringList inTable(QStringList texts) const
    {
        // The list came in by value, so the texts can be changed in place while the caller's copy
        // stays as it was. Each text may hold several paths, and replace() changes all of them.
        for (QString& text : texts)
            text.replace(m_dir.path(), QStringLiteral("DIR")).replace(kData, QStringLiteral("DATA"));
        return texts;
    }

    // Every row is run, and each that differs is shown as the table would hold it.
    template <typename Row, typename Run> void runRows(const std::vector<Row>& rows, Run&& run)
    {
        // Differences are counted rather than compared one by one with QCOMPARE, which would
        // return at the first bad row and hide the rest.
        int differing = 0;
        for (const Row& row : rows) {
            const QStringList shown = inTable(run(row));
            if (shown == row.expected)
                continue;
            ++differing;
            // noquote() keeps QDebug from escaping the text a second time, so what Literal() made
            // can be pasted into the table as it stands.
            qWarning().noquote() << row.name << "gives" << Literal(shown) << "\n  table:" << Literal(row.expected);
        }
        // On a failure QCOMPARE returns from this helper only, not from the slot that called it.
        // The slot is still marked as failed, but code after the call would run on.
        QCOMPARE(differing, 0);
    }
    // The same tables serve two checks. With m_german off the texts must equal the table; with it
    // on the table is only the English to look for, and walkInGerman() does the work.
    void runWindowRows(const std::vector<WindowRow>& rows)
    {
        if (m_german) {
            walkInGerman(rows);
            return;
        }
        runRows(rows, [](const WindowRow& row) {
            // A window for each row: boxes, loaded picture and ticks of one row cannot reach the
            // next. The texts are returned by value, so they outlive the window.
            Window w;
            return row.action(w);
        });
    }
    // Each row again under the German translation: every text it shows is German but for the names that stay.
    void walkInGerman(const std::vector<WindowRow>& rows)
    {
        // Findings are gathered over all rows and judged once at the end, so a single run lists
        // each text that is still English.
        QStringList english;
        for (const WindowRow& row : rows) {
            // The translation is loaded before the window is built, so texts set during
            // construction are translated too. If loading fails, QVERIFY leaves the function
            // before the row is counted.
            QVERIFY(LoadTranslations(QLocale(QLocale::German, QLocale::Germany)));
            // The default locale is set apart from the translation, as it governs how QLocale
            // writes figures, not which words are shown.
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
            QStringList shown;
            {
                // The inner block ends the window's life while the German translation is still
                // loaded; removing a translator sends language change events to widgets that are
                // still there. The texts were copied out before that.
                Window w;
                shown = inTable(row.action(w));
            }
            // Translation and locale go back after each row, so the slots that follow, and their
            // tables of English figures, start from the state initTestCase() set up.
            UnloadTranslations();
            QLocale::setDefault(QLocale::c());
            // Counted so that germanWalkFindsNoEnglish() can tell a clean walk from one that ran
            // no rows.
            ++m_walked;
            for (qsizetype i = 0; i < row.expected.size(); ++i) {
                // The loop follows the length of the table, so this guard keeps the index in range
                // when the German run showed fewer texts than the English one.
                const QString said = i < shown.size() ? shown[i] : QString();
                const QString left = EnglishLeft(row.expected[i], said);
                // Catches texts too short for a run of three words: if the German text equals the
                // English one, it was not translated. The second condition excuses texts made of
                // names alone. "status: " is equal in both languages but leaves no two letters
                // together once the names are out.
                const bool same = said == row.expected[i] &&
                                  WithoutNames(said).contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}")));
                if (!left.isEmpty() || same)
                    english << QString::fromLatin1(row.name) + QStringLiteral(": \"") + said +
                                   QStringLiteral("\" still says \"") + (same ? said : left) + QLatin1Char('"');
            }
        }
        QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));
    }
    // On only while germanWalkFindsNoEnglish() calls the window slots. It must be off again
    // afterwards, or runWindowRows() would no longer hold the texts to the table.
    bool m_german = false;
    int m_walked = 0;
    void runToolRows(const std::vector<ToolRow>& rows)
    {
        runRows(rows, [](const ToolRow& row) { return row.action(); });
    }

private slots:
    void initTestCase()
    {
        // English figures whatever the environment's locale.
        std::setlocale(LC_ALL, "C");
        // The C locale writes a decimal point and no grouping, as the tables need: "0.33%" and
        // "3325 bytes". It also applies to QLocale objects made by default later on.
        QLocale::setDefault(QLocale::c());
        QStandardPaths::setTestModeEnabled(true);
        // A phrase left in the settings by an earlier run could give another key than
        // NoPasswordKey(), and the hidden messages would not be found. Window rows clear the
        // settings themselves; the tool rows rely on this line.
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
        QVERIFY(m_dir.isValid());
        m_photo = path(QStringLiteral("photo.png"));
        m_small = path(QStringLiteral("small.png"));
        // The size and the third argument are those hidden() uses, so photo.png is the same
        // picture without a message. The percentages in the tables belong to exactly these
        // arguments and change with them.
        QVERIFY(SavePicture(NoisePicture(100, 100, 7), m_photo, ImageFormat::Png).ok);
        // Small enough to be overrun: the capacity row gives 10 bytes for Naive, of which 2 are
        // left for a message, and none for the other methods.
        QVERIFY(SavePicture(NoisePicture(8, 4, 3), m_small, ImageFormat::Png).ok);
        // Where the detectors can judge: smooth colours.
        Picture smooth(256, 256);
        // Pixels lie row by row, so (x, y) is at y * 256 + x. Bits 16 to 23 hold x, bits 8 to 15
        // hold y and the low byte their mean: x = 10, y = 20 gives 0x0A140F. None of the three
        // passes 255, so they cannot spill into one another.
        for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x)
                smooth.Words()[std::size_t(y) * 256 + std::size_t(x)] =
                    uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t((x + y) / 2);
        m_smooth = path(QStringLiteral("smooth.png"));
        QVERIFY(SavePicture(smooth, m_smooth, ImageFormat::Png).ok);
        m_naive = hidden(QStringLiteral("naive.png"), "Hello", kPlainTextMessage, SteganoMethod::Naive);
        // The 32 equal letters are no real cipher text; it is the flag that makes the program
        // report an encrypted message. Being under Random X, it is found only with the right key.
        m_encrypted =
            hidden(QStringLiteral("encrypted.png"), std::string(32, 'c'), kEncryptedMessage, SteganoMethod::RandomX);
        // Flag 2 names neither kind of message. The rows using this file expect the kind to be
        // left blank, so their text starts with a space: " message is 8 bytes long."
        m_oddFlag = hidden(QStringLiteral("oddflag.png"), "flag two", 2, SteganoMethod::Naive);
        // hidden() reports failure only through an empty path, so it is checked here, before a row
        // tries to load a file that was not made.
        QVERIFY(!m_naive.isEmpty() && !m_encrypted.isEmpty() && !m_oddFlag.isEmpty());
        m_state = path(QStringLiteral("state.txt"));
        // The smallest state the tool rows work with: the [PasswordState] line, which nostate.txt
        // below lacks, and a single setting.
        QVERIFY(WriteFile(m_state, "[PasswordState]\n_Cold=1\n"));
        // The space in the name is wanted: it goes through the --message= argument of the tool
        // rows unquoted. 200 bytes exceed both the small picture and the 116 bytes recommended for
        // Adaptive in photo.png.
        QVERIFY(WriteFile(path(QStringLiteral("two hundred.txt")), QByteArray(200, 'a')));
        QVERIFY(WriteFile(path(QStringLiteral("five.txt")), "Hello"));
        QVERIFY(WriteFile(path(QStringLiteral("empty.txt")), ""));
        // One byte over 1 MiB, the smallest size that must be refused as larger than 1 MiB.
        QVERIFY(WriteFile(path(QStringLiteral("big.txt")), QByteArray(1024 * 1024 + 1, 'a')));
        // The byte 0xFF occurs nowhere in UTF-8, so the file fails as text although its
        // [PasswordState] line is in place. The hex escape ends at the backslash that follows; a
        // hex digit there would become part of it.
        QVERIFY(WriteFile(path(QStringLiteral("latin1.txt")), "[PasswordState]\n_Cold=1\xff\n"));
        QVERIFY(WriteFile(path(QStringLiteral("nostate.txt")), "_Cold=1\n"));
        // The text itself is a valid state; only the value is bad. It gets past the checks on file
        // and text and fails where the calendar is turned into a number.
        QVERIFY(WriteFile(path(QStringLiteral("badcalendar.txt")), "[PasswordState]\n_UseCalendar=1\nCalendar=soon\n"));
        QVERIFY(WriteFile(path(QStringLiteral("empty.png")), ""));
        // This name has no extension and picture.xyz below has an unknown one, with the same
        // content, because the two cases have different texts.
        QVERIFY(WriteFile(path(QStringLiteral("noext")), "not a picture at all"));
        QVERIFY(WriteFile(path(QStringLiteral("picture.xyz")), "not a picture at all"));
        // The folders bear the extensions of a picture and a state file, so they are refused for
        // being folders and not for their names.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.png")));
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.txt")));
        // Opening a FIFO to read waits until someone writes, so the program has to refuse it by
        // its kind before opening it; otherwise the rows would hang. mkfifo() gives 0 on success
        // and fails if the name exists, which is no problem in a slot that runs once.
        QCOMPARE(mkfifo(path(QStringLiteral("fifo.png")).toLocal8Bit().constData(), 0600), 0);
        QCOMPARE(mkfifo(path(QStringLiteral("fifo.txt")).toLocal8Bit().constData(), 0600), 0);
    }

    // Inserting through the window: refusals first, then each method, the questions that can be
    // declined, and the clearing buttons. A row without a call to method() uses the default, which
    // the table shows to be Random X.
    void windowInsert()
    {
        // The boxes shown by loading are dropped before the click, so the table holds only what
        // inserting says. Without this, rows on naive.png would begin with the box about the
        // message found there.
        const auto insert = [](Window& w) {
            w.forget();
            w.click("SteganoInsert");
            return w.shown();
        };
        const QString hello = QStringLiteral("Hello");
        const QString longer(200, QLatin1Char('a'));
        // The actions capture the locals above by reference. That holds because the rows are run
        // before this call returns.
        runWindowRows({
            {"no picture",
             [&](Window& w) {
                 // No picture is loaded, so the refusal comes from that and not from the text,
                 // which is fine.
                 w.openText(hello);
                 return insert(w);
             },
             {"Please load an image first.", "status: "}},
            {"empty message",
             [&](Window& w) {
                 w.load(m_photo);
                 // The picture must be loaded here: without one the refusal of the first row would
                 // be shown instead.
                 w.openText({});
                 return insert(w);
             },
             {"Message is empty. There is nothing to insert into an image.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"too big for Naive",
             [&](Window& w) {
                 // At most 2 bytes fit because the picture has 10 for Naive and the largest
                 // message is 8 less.
                 w.load(m_small);
                 w.method("SteganoAlgorithmNaive");
                 w.openText(longer);
                 return insert(w);
             },
             {"Message is too big to fit into an image: 200 bytes, at most 2 with Naive.",
              "status: Loaded small.png: 8 x 4 pixels, PNG; no message found"}},
            {"too big for Random X",
             [&](Window& w) {
                 // With 7 bytes for Random X, the same 8 would leave less than nothing; the text
                 // shows 0 and no negative number.
                 w.load(m_small);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(longer);
                 return insert(w);
             },
             {"Message is too big to fit into an image: 200 bytes, at most 0 with Random X.",
              "status: Loaded small.png: 8 x 4 pixels, PNG; no message found"}},
            {"too big for Adaptive",
             [&](Window& w) {
                 w.load(m_small);
                 w.method("SteganoAlgorithmAdaptive");
                 w.openText(longer);
                 return insert(w);
             },
             {"Message is too big to fit into an image: 200 bytes, at most 0 with Adaptive.",
              "status: Loaded small.png: 8 x 4 pixels, PNG; no message found"}},
            {"not cipher text",
             [&](Window& w) {
                 w.load(m_photo);
                 // With this box ticked the message is taken from the cipher text field, so that
                 // field is what has to be filled and judged.
                 w.check("UseEncryptedTextCheckBox");
                 w.cipherText(QStringLiteral("no cipher text"));
                 return insert(w);
             },
             {"The Encryption page does not hold encrypted text. Press Encrypt first, or untick Use encrypted text.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"Naive",
             [&](Window& w) {
                 // The share counts more than the text. 0.33% of the 3333 bytes for Naive is 11
                 // bytes for a 5-byte message, while extracting the same message reports 0.15%,
                 // which is the 5 bytes alone.
                 w.load(m_photo);
                 w.method("SteganoAlgorithmNaive");
                 w.openText(hello);
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 0.33% of an image.\rCannot judge this "
              "picture: no structure for the predictor.",
              "status: inserted 5 bytes with Naive; not saved yet"}},
            {"Random X",
             [&](Window& w) {
                 w.load(m_photo);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(hello);
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 0.47% of an image.\rCannot judge this "
              "picture: no structure for the predictor.",
              "status: inserted 5 bytes with Random X; not saved yet"}},
            {"Random X, harder",
             [&](Window& w) {
                 w.load(m_photo);
                 w.method("SteganoAlgorithmRandomX");
                 // The tick adds the sentence about a trained detector, which the plain Random X
                 // row lacks. It is kept in the settings, so without FreshSettings it would carry
                 // over into the rows after this one.
                 w.check("HarderToDetect");
                 w.openText(hello);
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 0.47% of an image.\rCannot judge this "
              "picture: no structure for the predictor.\rA trained detector would be right about 55 % of the time.",
              "status: inserted 5 bytes with Random X; not saved yet"}},
            {"Adaptive",
             [&](Window& w) {
                 // 1.4% here against 0.47% for the same text with Random X: the picture offers
                 // Adaptive 921 bytes, Random X 2333.
                 w.load(m_photo);
                 w.method("SteganoAlgorithmAdaptive");
                 w.openText(hello);
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 1.4% of an image.\rCannot judge this picture: "
              "no structure for the predictor.\rA trained detector would be right about 51 % of the time.",
              "status: inserted 5 bytes with Adaptive; not saved yet"}},
            {"Adaptive above the recommended length, declined",
             [&](Window& w) {
                 w.load(m_photo);
                 w.method("SteganoAlgorithmAdaptive");
                 w.openText(longer);
                 // The question itself is still recorded. No success box follows, and the status
                 // stays that of the load, which shows that nothing was inserted.
                 w.dialogs.questionAnswer = false;
                 return insert(w);
             },
             {"The message is longer than the 116 bytes recommended for Adaptive in this picture: a trained detector "
              "could find it.\rHide it anyway?",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"Adaptive above the recommended length, accepted",
             [&](Window& w) {
                 w.load(m_photo);
                 w.method("SteganoAlgorithmAdaptive");
                 w.openText(longer);
                 // The answer stays at its default, yes, so the question is followed by the
                 // success box and both are in the table, in that order.
                 return insert(w);
             },
             {"The message is longer than the 116 bytes recommended for Adaptive in this picture: a trained detector "
              "could find it.\rHide it anyway?",
              "Message has been successfully inserted.\rMessage occupies 23% of an image.\rCannot judge this picture: "
              "no structure for the predictor.\rA trained detector would be right about 67 % of the time.",
              "status: inserted 200 bytes with Adaptive; not saved yet"}},
            {"encrypted text",
             [&](Window& w) {
                 w.load(m_photo);
                 w.openText(QStringLiteral("secret"));
                 // The six letters of "secret" become one block of 16 bytes, the length the status
                 // line gives. Encrypting must come before the box is ticked and Insert pressed,
                 // since the insert uses what the cipher text field then holds.
                 w.click("EncryptButton");
                 w.check("UseEncryptedTextCheckBox");
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 0.94% of an image.\rCannot judge this "
              "picture: no structure for the predictor.",
              "status: inserted 16 bytes with Random X; not saved yet"}},
            {"old message, declined",
             [&](Window& w) {
                 // naive.png already holds 5 bytes, so inserting has to ask first. Declining
                 // leaves the old message and the status of the load in place.
                 w.load(m_naive);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(QStringLiteral("Hi"));
                 w.dialogs.questionAnswer = false;
                 return insert(w);
             },
             {"This picture already holds a hidden message (Naive, 5 bytes). Replace it?",
              "status: Loaded naive.png: 100 x 100 pixels, PNG; found a Naive message of 5 bytes"}},
            {"old message, replaced",
             [&](Window& w) {
                 w.load(m_naive);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(QStringLiteral("Hi"));
                 // Answered yes by default. The new message is 2 bytes under Random X, and its
                 // share, 0.34%, is reckoned afresh without the message it replaced.
                 return insert(w);
             },
             {"This picture already holds a hidden message (Naive, 5 bytes). Replace it?",
              "Message has been successfully inserted.\rMessage occupies 0.34% of an image.\rCannot judge this "
              "picture: no structure for the predictor.",
              "status: inserted 2 bytes with Random X; not saved yet"}},
            {"Random X in a smooth picture",
             [&](Window& w) {
                 // On noise the detectors cannot judge. The smooth picture is what makes them give
                 // a verdict, here that 5 bytes leave no trace they see.
                 w.load(m_smooth);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(hello);
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 0.072% of an image.\rLooks like an untouched "
              "picture.",
              "status: inserted 5 bytes with Random X; not saved yet"}},
            {"Naive, long, in a smooth picture",
             [&](Window& w) {
                 w.load(m_smooth);
                 w.method("SteganoAlgorithmNaive");
                 // 9000 bytes fill 41% of this picture under Naive, enough for the detector that
                 // looks for a message starting at the top. The row below hides the same text with
                 // Random X and gets the other verdict.
                 w.openText(QString(9000, QLatin1Char('z')));
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 41% of an image.\rA hidden message starting "
              "at the top is plain to see.",
              "status: inserted 9000 bytes with Naive; not saved yet"}},
            {"Random X, long, in a smooth picture",
             [&](Window& w) {
                 w.load(m_smooth);
                 w.method("SteganoAlgorithmRandomX");
                 w.openText(QString(9000, QLatin1Char('z')));
                 return insert(w);
             },
             {"Message has been successfully inserted.\rMessage occupies 59% of an image.\rA detector would suspect a "
              "hidden message (about 59 % of the samples by weighted stego, 41 % by sample pairs).",
              "status: inserted 9000 bytes with Random X; not saved yet"}},
            {"detectability of a smooth picture",
             [&](Window& w) {
                 w.load(m_smooth);
                 // The page with the label is brought to the front before the label is read, as a
                 // user would have to do. The row returns the label alone, so the table has no
                 // status entry.
                 Child<QTabWidget>(&w.window, "SteganographyPageControl")
                     ->setCurrentWidget(Child<QWidget>(&w.window, "CovertImageSheet"));
                 return QStringList{Child<QLabel>(&w.window, "Detectability")->text()};
             },
             {"Detectability: weighted stego R 0.000 G 0.000 B 0.000\nsample pairs R 0.004 G 0.004 B 0.000, chi-square "
              "span 1.000\nLooks like an untouched picture"}},
            {"clear without a picture",
             [&](Window& w) {
                 // Both buttons refuse in the same words, so the table holds the text twice, once
                 // for each click.
                 w.click("ClearToZero");
                 w.click("RandomClearButton");
                 return w.shown();
             },
             {"There is no image to clear\rPlease load an image first.",
              "There is no image to clear\rPlease load an image first.", "status: "}},
            {"clear",
             [&](Window& w) {
                 w.load(m_photo);
                 // Clearing shows no box when it succeeds; the outcome is in the status line
                 // alone, so the table has a single entry.
                 w.forget();
                 w.click("ClearToZero");
                 return w.shown();
             },
             {"status: carrier bits cleared to zero; not saved yet"}},
            {"random clear",
             [&](Window& w) {
                 w.load(m_photo);
                 w.forget();
                 w.click("RandomClearButton");
                 return w.shown();
             },
             {"status: carrier bits randomly cleared; not saved yet"}},
        });
    }

    void windowExtract()
    {
        // Boxes from the load are dropped first. A picture with a message shows the same box on
        // load and on extraction, and without this it could not be told which of them was
        // recorded.
        const auto extract = [](Window& w) {
            w.forget();
            w.click("SteganoExtractButton");
            return w.shown();
        };
        runWindowRows({
            {"no picture", [&](Window& w) { return extract(w); }, {"Please load an image first.", "status: "}},
            {"nothing found on load",
             [&](Window& w) {
                 // The "on load" rows do not call forget(), since the texts they check are those
                 // the load itself shows.
                 w.load(m_photo);
                 return w.shown();
             },
             {"status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"nothing found",
             [&](Window& w) {
                 w.load(m_photo);
                 return extract(w);
             },
             {"Image does not contain any message or a password is required.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"plain text on load",
             [&](Window& w) {
                 w.load(m_naive);
                 return w.shown();
             },
             {"Secret message has been found.\rPlaintext message is 5 bytes long.\rMessage occupies 0.15% of an image.",
              "status: Loaded naive.png: 100 x 100 pixels, PNG; found a Naive message of 5 bytes"}},
            {"plain text",
             [&](Window& w) {
                 w.load(m_naive);
                 return extract(w);
             },
             {"Secret message has been found.\rPlaintext message is 5 bytes long.\rMessage occupies 0.15% of an image.",
              "status: Loaded naive.png: 100 x 100 pixels, PNG; found a Naive message of 5 bytes"}},
            {"encrypted on load",
             [&](Window& w) {
                 // The box is unticked before the load, because the search for a message runs
                 // during it with the key then in force. Naive messages need no such step: the
                 // rows on naive.png leave the box as it is.
                 w.check("UsePasswordCheckBox", false);
                 w.load(m_encrypted);
                 return w.shown();
             },
             {"Secret message has been found.\rEncrypted message is 32 bytes long.\rMessage occupies 1.4% of an image.",
              "status: Loaded encrypted.png: 100 x 100 pixels, PNG; found a Random X message of 32 bytes"}},
            {"unknown flag on load",
             [&](Window& w) {
                 w.load(m_oddFlag);
                 return w.shown();
             },
             {"Secret message has been found.\r message is 8 bytes long.\rMessage occupies 0.24% of an image.",
              "status: Loaded oddflag.png: 100 x 100 pixels, PNG; found a Naive message of 8 bytes"}},
        });
    }

    // Here the capacity label is compared instead of boxes and status. It has to follow picture,
    // method and text, and rows change them in that order.
    void windowCapacity()
    {
        // The label is read straight after the text is set, so it must be up to date by the time
        // setPlainText() returns.
        const auto line = [](Window& w, const char* method, const QString& text) {
            w.method(method);
            w.openText(text);
            return QStringList{w.capacity()};
        };
        const QString longer(200, QLatin1Char('a'));
        runWindowRows({
            {"no picture, nothing",
             [&](Window& w) { return line(w, "SteganoAlgorithmNaive", {}); },
             {"No picture loaded\nMessage: 0 bytes"}},
            {"no picture, a message",
             [&](Window& w) { return line(w, "SteganoAlgorithmNaive", QStringLiteral("Hello")); },
             {"No picture loaded\nMessage: 5 bytes"}},
            {"nothing",
             [&](Window& w) {
                 w.load(m_photo);
                 return line(w, "SteganoAlgorithmNaive", {});
             },
             {"Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\nAdaptive holds up to 913 "
              "bytes, recommended up to 116\nMessage: 0 bytes"}},
            {"one byte",
             [&](Window& w) {
                 // The singular "1 byte" has a row of its own. 0.21% is 7 of the 3333 bytes, so
                 // the share counts 6 bytes beside the message.
                 w.load(m_photo);
                 return line(w, "SteganoAlgorithmNaive", QStringLiteral("a"));
             },
             {"Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\nAdaptive holds up to 913 "
              "bytes, recommended up to 116\nMessage: 1 byte, 0.21% of Naive"}},
            {"Random X",
             [&](Window& w) {
                 w.load(m_photo);
                 return line(w, "SteganoAlgorithmRandomX", QStringLiteral("Hello"));
             },
             {"Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\nAdaptive holds up to 913 "
              "bytes, recommended up to 116\nMessage: 5 bytes, 0.47% of Random X"}},
            {"Adaptive",
             [&](Window& w) {
                 w.load(m_photo);
                 return line(w, "SteganoAlgorithmAdaptive", longer);
             },
             {"Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\nAdaptive holds up to 913 "
              "bytes, recommended up to 116\nMessage: 200 bytes, 22% of Adaptive"}},
            {"one byte too big",
             [&](Window& w) {
                 // One byte fits here, whatever the row is called: the limit is 2, and 7 of the 10
                 // bytes make the 70%.
                 w.load(m_small);
                 return line(w, "SteganoAlgorithmNaive", QStringLiteral("a"));
             },
             {"Picture: 8 x 4 pixels\nNaive holds up to 2 bytes, Random X up to 0\nAdaptive holds up to 0 bytes, "
              "recommended up to 0\nMessage: 1 byte, 70% of Naive"}},
            {"too big",
             [&](Window& w) {
                 w.load(m_small);
                 return line(w, "SteganoAlgorithmRandomX", longer);
             },
             {"Picture: 8 x 4 pixels\nNaive holds up to 2 bytes, Random X up to 0\nAdaptive holds up to 0 bytes, "
              "recommended up to 0\nMessage: 200 bytes, too big for Random X (at most 0)"}},
            {"no cipher text",
             [&](Window& w) {
                 w.load(m_photo);
                 // With the box ticked the plain text is left out of account, so the empty text
                 // handed to line() does not lead to "0 bytes"; the label speaks of the cipher
                 // page instead.
                 w.check("UseEncryptedTextCheckBox");
                 w.cipherText(QStringLiteral("no cipher text"));
                 return line(w, "SteganoAlgorithmNaive", {});
             },
             {"Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to 2325\nAdaptive holds up to 913 "
              "bytes, recommended up to 116\nMessage: the Encryption page holds no encrypted text"}},
        });
    }

    void windowCipherPages()
    {
        // Boxes are not dropped here, since encrypting shows one only when it refuses. The rows
        // that go on to decrypt ignore the returned list.
        const auto encrypt = [](Window& w, const QString& text) {
            w.openText(text);
            w.click("EncryptButton");
            return w.shown();
        };
        // forget() separates the two steps, so whatever encrypting showed is not taken for an
        // outcome of decrypting.
        const auto decrypt = [](Window& w) {
            w.forget();
            w.click("DecryptButton");
            return w.shown();
        };
        runWindowRows({
            {"encrypt nothing", [&](Window& w) { return encrypt(w, {}); }, {"Input plaintext is empty.", "status: "}},
            {"decrypt a wrong size",
             [&](Window& w) {
                 // Three characters cannot be whole cipher blocks. The wrong size is answered in
                 // the same words as an empty field, and the next row holds that one to them too.
                 w.cipherText(QStringLiteral("abc"));
                 return decrypt(w);
             },
             {"encrypted message is empty.", "status: "}},
            {"decrypt nothing",
             [&](Window& w) {
                 w.cipherText({});
                 return decrypt(w);
             },
             {"encrypted message is empty.", "status: "}},
            {"decrypt under another cipher",
             [&](Window& w) {
                 // The pad bytes decide whether the wrong cipher's output still reads as text (about one time in
                 // seven it does); earlier rows reseed the source from the clock. Under this seed it does not.
                 GeneralRandomSource().seed(1);
                 encrypt(w, QStringLiteral("secret"));
                 // The cipher is changed after encrypting, so the text made with the default
                 // cipher is decrypted with Serpent.
                 Child<QRadioButton>(&w.window, "ChooseSerpent")->setChecked(true);
                 return decrypt(w);
             },
             {"Decrypted message does not seem to be valid.", "status: "}},
            {"decrypt",
             [&](Window& w) {
                 encrypt(w, QStringLiteral("secret"));
                 return decrypt(w);
             },
             {"Decrypted message contains 6 characters.", "status: "}},
        });
    }

    void windowStateAndClipboard()
    {
        // The file is chosen through the answered dialog, like a picture, so each kind of bad file
        // passes through the same button. `this` is captured for path().
        const auto loadState = [this](Window& w, const QString& name) {
            w.dialogs.nextFileName = path(name);
            w.click("LoadStateButton");
            return w.shown();
        };
        // This is the clipboard of the whole application and it outlives a row's window, so each
        // row sets its own text, including the empty one.
        const auto import = [](Window& w, const QString& text) {
            QGuiApplication::clipboard()->setText(text);
            w.click("ImportState");
            return w.shown();
        };
        runWindowRows({
            {"state file missing",
             [&](Window& w) { return loadState(w, QStringLiteral("missing.txt")); },
             {"The state file \"DIR/missing.txt\" does not exist.", "status: "}},
            {"state file a folder",
             [&](Window& w) { return loadState(w, QStringLiteral("folder.txt")); },
             {"The state file \"DIR/folder.txt\" is a folder, not a file.", "status: "}},
            {"state file a FIFO",
             [&](Window& w) { return loadState(w, QStringLiteral("fifo.txt")); },
             {"The state file \"DIR/fifo.txt\" is not a regular file.", "status: "}},
            {"state file too large",
             [&](Window& w) { return loadState(w, QStringLiteral("big.txt")); },
             {"The state file \"DIR/big.txt\" is larger than 1 MiB.", "status: "}},
            {"state file not UTF-8",
             [&](Window& w) { return loadState(w, QStringLiteral("latin1.txt")); },
             {"The state file \"DIR/latin1.txt\" is not UTF-8 text.", "status: "}},
            {"state file without state",
             [&](Window& w) { return loadState(w, QStringLiteral("nostate.txt")); },
             {"The state file \"DIR/nostate.txt\" holds no state text: its [PasswordState] line is missing.",
              "status: "}},
            {"state file with a bad calendar",
             [&](Window& w) { return loadState(w, QStringLiteral("badcalendar.txt")); },
             {"'soon' is not a valid floating point value", "status: "}},
            {"state saved into a missing folder",
             [&](Window& w) {
                 // The folder "none" is never created. The last line of the box is the system's
                 // own wording, which is why it stands in kNeverTranslated.
                 w.dialogs.nextFileName = path(QStringLiteral("none/state.txt"));
                 w.click("SaveStateButton");
                 return w.shown();
             },
             {"The state could not be saved to \"DIR/none/state.txt\":\rNo such file or directory", "status: "}},
            {"clipboard empty",
             [&](Window& w) { return import(w, {}); },
             {"The clipboard holds no text to import.", "status: "}},
            {"clipboard without state",
             [&](Window& w) { return import(w, QStringLiteral("hello")); },
             {"The clipboard text holds no state text: its [PasswordState] line is missing.", "status: "}},
            {"clipboard too large",
             [&](Window& w) { return import(w, QString(1024 * 1024 + 1, QLatin1Char('a'))); },
             {"The clipboard text is larger than 1 MiB.", "status: "}},
            {"clipboard with a bad calendar",
             [&](Window& w) { return import(w, QStringLiteral("[PasswordState]\n_UseCalendar=1\nCalendar=soon\n")); },
             {"'soon' is not a valid floating point value", "status: "}},
        });
    }

    // Loading and saving through the window. The figures in the row on the picture that is too big
    // come from 4 bytes a pixel: 20000 x 20000 x 4 = 1,600,000,000 bytes, or 1526 MB of 1,048,576
    // bytes each.
    void windowPictures()
    {
        const auto load = [](Window& w, const QString& file) {
            w.load(file);
            return w.shown();
        };
        // The boxes of loading and inserting are dropped before the save, so what is recorded
        // afterwards belongs to the save.
        const auto save = [](Window& w, const QString& file) {
            w.forget();
            w.dialogs.nextFileName = file;
            w.click("ImageSaveAs");
            return w.shown();
        };
        // mkpath() succeeds when the folder is already there, while mkdir() would fail the second
        // time.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("spoilt"))); // the German walk runs these rows again
        // An existing PNG for the row that declines to replace it. The file stays in the folder,
        // and toolInsert() later uses the same name as an output that is already taken.
        QVERIFY(WriteFile(path(QStringLiteral("taken.png")), "the user's"));
        runWindowRows({
            {"load missing",
             [&](Window& w) { return load(w, path(QStringLiteral("missing.png"))); },
             {"Cannot load picture \"DIR/missing.png\": the file does not exist.", "status: "}},
            {"load empty",
             [&](Window& w) { return load(w, path(QStringLiteral("empty.png"))); },
             {"Cannot load picture \"DIR/empty.png\": the file is empty.", "status: "}},
            {"load folder",
             [&](Window& w) { return load(w, path(QStringLiteral("folder.png"))); },
             {"Cannot load picture \"DIR/folder.png\": it is a folder.", "status: "}},
            {"load FIFO",
             [&](Window& w) { return load(w, path(QStringLiteral("fifo.png"))); },
             {"Cannot load picture \"DIR/fifo.png\": it is not a regular file.", "status: "}},
            {"load no extension",
             [&](Window& w) { return load(w, path(QStringLiteral("noext"))); },
             {"Cannot load picture \"DIR/noext\": the name has no extension and the content is not a known picture "
              "format.",
              "status: "}},
            {"load unknown extension",
             [&](Window& w) { return load(w, path(QStringLiteral("picture.xyz"))); },
             {"Cannot load picture \"DIR/picture.xyz\": no reader for the extension \".xyz\".", "status: "}},
            {"load truncated",
             [&](Window& w) { return load(w, kData + QStringLiteral("/truncated.png")); },
             {"Cannot load picture \"DATA/truncated.png\": the file is truncated or damaged.", "status: "}},
            {"load cut BMP",
             [&](Window& w) { return load(w, kData + QStringLiteral("/cut-24bit.bmp")); },
             {"Cannot load picture \"DATA/cut-24bit.bmp\": the file is truncated or damaged.", "status: "}},
            {"load too big",
             [&](Window& w) { return load(w, kData + QStringLiteral("/too-big-20000x20000.png")); },
             {"Cannot load picture \"DATA/too-big-20000x20000.png\": it is too big: 20000 x 20000 pixels need 1526 MB, "
              "more than the 1024 MB a picture may take.",
              "status: "}},
            {"load transparent",
             [&](Window& w) { return load(w, kData + QStringLiteral("/alpha.png")); },
             {"status: Loaded alpha.png: 3 x 1 pixels, PNG; transparency dropped; no message found"}},
            {"load 16-bit",
             [&](Window& w) { return load(w, kData + QStringLiteral("/rgb16-trns.png")); },
             {"status: Loaded rgb16-trns.png: 2 x 2 pixels, PNG; transparency dropped; 16-bit values rounded to 8; no "
              "message found"}},
            {"save without a picture",
             [&](Window& w) { return save(w, path(QStringLiteral("out.png"))); },
             {"There is no image to save\rPlease load an image first.", "status: "}},
            {"save covert without a picture",
             [&](Window& w) {
                 w.dialogs.nextFileName = path(QStringLiteral("covert.png"));
                 w.click("CovertImageSaveAs");
                 return w.shown();
             },
             {"There is no image to save\rPlease load an image first.", "status: "}},
            {"save into a missing folder",
             [&](Window& w) {
                 w.load(m_photo);
                 return save(w, path(QStringLiteral("none/out.png")));
             },
             {"Cannot save picture \"DIR/none/out.png\": the folder \"DIR/none\" does not exist.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"save onto a FIFO",
             [&](Window& w) {
                 w.load(m_photo);
                 return save(w, path(QStringLiteral("fifo.png")));
             },
             {"Cannot save picture \"DIR/fifo.png\": it is not a regular file.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"save as JPEG",
             [&](Window& w) {
                 // A .jpg name is turned into .png, and the question about it is answered yes.
                 // out.png is left behind, so it is already there when the German walk repeats the
                 // row.
                 w.load(m_photo);
                 return save(w, path(QStringLiteral("out.jpg")));
             },
             {"Filename: \rDIR/out.jpg\rwill be saved in PNG format as:\rDIR/out.png\rbecause .jpg format is not "
              "supported.",
              "status: saved as out.png (PNG, 30.2 kB)"}},
            {"save as JPEG where the PNG exists, declined",
             [&](Window& w) {
                 w.load(m_photo);
                 // One question covers both matters, the change of format and the file that would
                 // be replaced, so a single no leaves taken.png as it was.
                 w.dialogs.questionAnswer = false;
                 return save(w, path(QStringLiteral("taken.jpg")));
             },
             {"Filename: \rDIR/taken.jpg\rwill be saved in PNG format as:\rDIR/taken.png\rbecause .jpg format is not "
              "supported.\r\rDIR/taken.png already exists.\rDo you want to replace it?",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
            {"save as BMP",
             [&](Window& w) {
                 // The size fits 24-bit colour: 100 x 100 x 3 bytes and a header of 54 make 30,054
                 // bytes, shown as 30.1 kB. kB therefore means 1000 bytes here.
                 w.load(m_photo);
                 return save(w, path(QStringLiteral("out.bmp")));
             },
             {"status: saved as out.bmp (BMP, 30.1 kB)"}},
            {"save with a message",
             [&](Window& w) {
                 w.load(m_photo);
                 w.openText(QStringLiteral("Hello"));
                 w.click("SteganoInsert");
                 return save(w, path(QStringLiteral("hidden.png")));
             },
             {"status: saved and checked: the message comes back from hidden.png"}},
            {"save with a message that does not come back",
             [&](Window& w) {
                 w.load(m_photo);
                 w.openText(QStringLiteral("Hello"));
                 w.click("SteganoInsert");
                 // Set up only now, after the picture was loaded and the message inserted, and in
                 // force until the action returns, so it covers the save and the reading back that
                 // checks it. It is bound to the folder "spoilt", which keeps other rows out of
                 // its reach.
                 const CorruptingDisk disk(path(QStringLiteral("spoilt")).toStdString());
                 return save(w, path(QStringLiteral("spoilt/hidden.png")));
             },
             {"The picture was not saved as DIR/spoilt/hidden.png: the hidden message does not come back from the "
              "written file: the file cannot be read back (the file is truncated or damaged).\rNo file was made.\rKeep "
              "the window open and save it again, as PNG or BMP.",
              "status: not saved as hidden.png: the message does not come back from the written file"}},
            {"save of a picture that does not come back",
             [&](Window& w) {
                 w.load(m_photo);
                 // Without a message the picture itself is compared. A damaged BMP can still be
                 // read, so the text names colours, not a broken file. BMP usually stores the
                 // bottom row first, so pixel 3, 99 lies near the start of the file, at bytes 63
                 // to 65 behind the 54-byte header.
                 const CorruptingDisk disk(path(QStringLiteral("spoilt")).toStdString());
                 return save(w, path(QStringLiteral("spoilt/plain.bmp")));
             },
             {"Cannot save picture \"DIR/spoilt/plain.bmp\": the written file does not give the picture back: it gives "
              "back other colours than were written, the first at pixel 3, 99.",
              "status: Loaded photo.png: 100 x 100 pixels, PNG; no message found"}},
        });
    }

    // Every refusal and outcome the window shows above, under German.
    void germanWalkFindsNoEnglish()
    {
        m_german = true;
        m_walked = 0;
        // The slots are called as plain functions. A failed check inside one returns from that
        // slot only, so the walk goes on with the next.
        windowInsert();
        windowExtract();
        windowCapacity();
        windowCipherPages();
        windowStateAndClipboard();
        windowPictures();
        m_german = false;
        // The six tables hold 76 rows. The bound leaves room for a few to go, yet fails if the
        // rows were never walked, in which case there would be no English to find either.
        QVERIFY(m_walked > 50);
    }

    // The tool's counterpart of windowInsert(). The tool cannot ask, so where the window puts a
    // question it either warns and goes on, or refuses and names the option that allows it.
    void toolInsert()
    {
        // + binds tighter than <<, so the order is "insert", the options, the image, the output.
        // The image is a full path, while the output is a bare name inside the test folder. Rows
        // use names of their own, because an output that exists is refused without --force.
        const auto insert = [this](QStringList args, const QString& image, const QString& out) {
            return Tool(QStringList{QStringLiteral("insert")} + args << image << path(out));
        };
        const QString np = QStringLiteral("--no-password");
        const QString five = QStringLiteral("--message=") + path(QStringLiteral("five.txt"));
        const QString longer = QStringLiteral("--message=") + path(QStringLiteral("two hundred.txt"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("spoilt-tool")));
        runToolRows({
            {"Naive",
             [&] {
                 // Standard error names the output file on success, while refusals about the
                 // picture name the input. Unlike the window's box, the tool adds no verdict on
                 // detectability.
                 return insert({np, "--method=naive", five}, m_photo, "t1.png");
             },
             {"rc 0",
              "velbrant-cli: DIR/t1.png: Message has been successfully inserted.\nvelbrant-cli: DIR/t1.png: Message "
              "occupies 0.33% of an image.\n",
              ""}},
            {"Random X",
             [&] {
                 return insert({np, five}, m_photo, "t2.png");
             },
             {"rc 0",
              "velbrant-cli: DIR/t2.png: Message has been successfully inserted.\nvelbrant-cli: DIR/t2.png: Message "
              "occupies 0.47% of an image.\n",
              ""}},
            {"Adaptive above the recommended length",
             [&] {
                 // The window asks in this case. The tool prints the same sentence as a warning
                 // and hides the message, with status 0.
                 return insert({np, "--method=adaptive", longer}, m_photo, "t3.png");
             },
             {"rc 0",
              "velbrant-cli: DIR/photo.png: The message is longer than the 116 bytes recommended for Adaptive in this "
              "picture: a trained detector could find it.\nvelbrant-cli: DIR/t3.png: Message has been successfully "
              "inserted.\nvelbrant-cli: DIR/t3.png: Message occupies 23% of an image.\n",
              ""}},
            {"empty message",
             [&] {
                 return insert({np, QStringLiteral("--message=") + path(QStringLiteral("empty.txt"))}, m_photo,
                               "t4.png");
             },
             {"rc 1", "velbrant-cli: DIR/photo.png: Message is empty. There is nothing to insert into an image.\n",
              ""}},
            {"too big",
             [&] {
                 return insert({np, "--method=naive", longer}, m_small, "t5.png");
             },
             {"rc 1",
              "velbrant-cli: DIR/small.png: Message is too big to fit into an image: 200 bytes, at most 2 with "
              "Naive.\n",
              ""}},
            {"not cipher text",
             [&] {
                 // The fault lies in the message file, so that is the name in front of the text,
                 // not the picture's.
                 return insert({np, "--encrypted", five}, m_photo, "t6.png");
             },
             {"rc 1",
              "velbrant-cli: DIR/five.txt: not encrypted text (printable cipher text of whole blocks); encrypt it "
              "first, or leave out --encrypted\n",
              ""}},
            {"old message",
             [&] {
                 return insert({np, five}, m_naive, "t7.png");
             },
             {"rc 1",
              "velbrant-cli: DIR/naive.png: already holds a hidden message (Naive, 5 bytes); pass --replace to remove "
              "it first\n",
              ""}},
            {"old message replaced",
             [&] {
                 // --replace stands for the yes of the window's question. The share equals that of
                 // the same text in photo.png, 0.47%, so the old message no longer counts.
                 return insert({np, "--replace", five}, m_naive, "t8.png");
             },
             {"rc 0",
              "velbrant-cli: DIR/t8.png: Message has been successfully inserted.\nvelbrant-cli: DIR/t8.png: Message "
              "occupies 0.47% of an image.\n",
              ""}},
            {"OUT taken",
             [&] {
                 // taken.png was written by windowPictures(), so this row needs that slot to have
                 // run before it.
                 return insert({np, five}, m_photo, "taken.png");
             },
             {"rc 1", "velbrant-cli: DIR/taken.png: exists; pass --force to replace it\n", ""}},
            {"OUT in a missing folder",
             [&] {
                 return insert({np, five}, m_photo, "none/t9.png");
             },
             {"rc 1", "velbrant-cli: DIR/none/t9.png: the folder \"DIR/none\" does not exist\n", ""}},
            {"IMAGE missing",
             [&] {
                 return insert({np, five}, path(QStringLiteral("missing.png")), "t10.png");
             },
             {"rc 1", "velbrant-cli: DIR/missing.png: does not exist\n", ""}},
            {"unknown method",
             [&] {
                 // Status 2 marks a wrong command line; refusals about files and messages give 1.
                 return insert({np, "--method=fast", five}, m_photo, "t11.png");
             },
             {"rc 2",
              "velbrant-cli: --method takes naive, randomx or adaptive, not 'fast'; see velbrant-cli insert --help\n",
              ""}},
            {"message does not come back",
             [&] {
                 // As in the window, the disk is bound to its own folder and lasts until Tool()
                 // has returned.
                 const CorruptingDisk disk(path(QStringLiteral("spoilt-tool")).toStdString());
                 return insert({np, five}, m_photo, "spoilt-tool/t12.png");
             },
             {"rc 1",
              "velbrant-cli: DIR/spoilt-tool/t12.png: not saved: the message does not come back from it: the file "
              "cannot be read back (the file is truncated or damaged)\n",
              ""}},
            {"state missing",
             [&] {
                 // From here on a state file supplies the key, so --no-password is left out.
                 return insert({"--state=" + path("missing.txt"), five}, m_photo, "t13.png");
             },
             {"rc 1", "velbrant-cli: DIR/missing.txt: does not exist\n", ""}},
            {"state a folder",
             [&] {
                 return insert({"--state=" + path("folder.txt"), five}, m_photo, "t14.png");
             },
             {"rc 1", "velbrant-cli: DIR/folder.txt: is a folder, not a file\n", ""}},
            {"state too large",
             [&] {
                 return insert({"--state=" + path("big.txt"), five}, m_photo, "t15.png");
             },
             {"rc 1", "velbrant-cli: DIR/big.txt: is larger than 1 MiB\n", ""}},
            {"state not UTF-8",
             [&] {
                 return insert({"--state=" + path("latin1.txt"), five}, m_photo, "t16.png");
             },
             {"rc 1", "velbrant-cli: DIR/latin1.txt: is not UTF-8 text\n", ""}},
            {"state without state",
             [&] {
                 return insert({"--state=" + path("nostate.txt"), five}, m_photo, "t17.png");
             },
             {"rc 1", "velbrant-cli: DIR/nostate.txt: holds no state text: its [PasswordState] line is missing\n", ""}},
            {"state with a bad calendar",
             [&] {
                 // The window shows the bare conversion error for the same file. The tool puts the
                 // file and the name of the bad value in front of it.
                 return insert({"--state=" + path("badcalendar.txt"), five}, m_photo, "t18.png");
             },
             {"rc 1",
              "velbrant-cli: DIR/badcalendar.txt: bad Calendar value: 'soon' is not a valid floating point value\n",
              ""}},
            {"under a state",
             [&] {
                 return insert({"--state=" + m_state, five}, m_photo, "t19.png");
             },
             {"rc 0",
              "velbrant-cli: DIR/t19.png: Message has been successfully inserted.\nvelbrant-cli: DIR/t19.png: Message "
              "occupies 0.47% of an image.\n",
              ""}},
        });
    }

    void toolExtractAndCapacity()
    {
        // Standard output carries the message body and standard error the report. In the table,
        // "Hello" therefore comes without a line break, while a message of unknown kind has a
        // report and no body.
        const auto extract = [](const QString& image) {
            return Tool({QStringLiteral("extract"), QStringLiteral("--no-password"), image});
        };
        // The shares are message bytes over the method's capacity in photo.png: 5 / 3333 = 0.15%,
        // 8 / 3333 = 0.24% and, for Random X, 32 / 2333 = 1.4%.
        runToolRows({
            {"nothing found",
             [&] { return extract(m_photo); },
             {"rc 1", "velbrant-cli: DIR/photo.png: Image does not contain any message or a password is required.\n",
              ""}},
            {"plain text",
             [&] { return extract(m_naive); },
             {"rc 0",
              "velbrant-cli: DIR/naive.png: Secret message has been found.\nvelbrant-cli: DIR/naive.png: Plaintext "
              "message is 5 bytes long.\nvelbrant-cli: DIR/naive.png: Message occupies 0.15% of an image.\n",
              "Hello"}},
            {"encrypted",
             [&] { return extract(m_encrypted); },
             {"rc 0",
              "velbrant-cli: DIR/encrypted.png: Secret message has been found.\nvelbrant-cli: DIR/encrypted.png: "
              "Encrypted message is 32 bytes long.\nvelbrant-cli: DIR/encrypted.png: Message occupies 1.4% of an "
              "image.\n",
              "Y2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2M=\n"}},
            {"unknown flag",
             [&] { return extract(m_oddFlag); },
             {"rc 0",
              "velbrant-cli: DIR/oddflag.png: Secret message has been found.\nvelbrant-cli: DIR/oddflag.png:  message "
              "is 8 bytes long.\nvelbrant-cli: DIR/oddflag.png: Message occupies 0.24% of an image.\n",
              ""}},
            {"missing",
             [&] { return extract(path(QStringLiteral("missing.png"))); },
             {"rc 1", "velbrant-cli: DIR/missing.png: does not exist\n", ""}},
            {"empty",
             [&] { return extract(path(QStringLiteral("empty.png"))); },
             {"rc 1", "velbrant-cli: DIR/empty.png: the file is empty\n", ""}},
            {"folder",
             [&] { return extract(path(QStringLiteral("folder.png"))); },
             {"rc 1", "velbrant-cli: DIR/folder.png: it is a folder\n", ""}},
            {"FIFO",
             [&] { return extract(path(QStringLiteral("fifo.png"))); },
             {"rc 1", "velbrant-cli: DIR/fifo.png: it is not a regular file\n", ""}},
            {"no extension",
             [&] { return extract(path(QStringLiteral("noext"))); },
             {"rc 1",
              "velbrant-cli: DIR/noext: the name has no extension and the content is not a known picture format\n",
              ""}},
            {"unknown extension",
             [&] { return extract(path(QStringLiteral("picture.xyz"))); },
             {"rc 1", "velbrant-cli: DIR/picture.xyz: no reader for the extension \".xyz\"\n", ""}},
            {"truncated",
             [&] { return extract(kData + QStringLiteral("/truncated.png")); },
             {"rc 1", "velbrant-cli: DATA/truncated.png: the file is truncated or damaged\n", ""}},
            {"too big",
             [&] { return extract(kData + QStringLiteral("/too-big-20000x20000.png")); },
             {"rc 1",
              "velbrant-cli: DATA/too-big-20000x20000.png: it is too big: 20000 x 20000 pixels need 1526 MB, more than "
              "the 1024 MB a picture may take\n",
              ""}},
            {"capacity",
             [&] {
                 // Takes several pictures and no key, and writes to standard output, since the
                 // figures are the result asked for. The largest message is 8 less than the bytes,
                 // but not below 0: 3333 gives 3325, 10 gives 2, 7 gives 0.
                 return Tool({QStringLiteral("capacity"), m_photo, m_small});
             },
             {"rc 0", "",
              "DIR/photo.png: naive: 3333 bytes, largest message 3325 bytes\nDIR/photo.png: randomx: 2333 bytes, "
              "largest message 2325 bytes\nDIR/photo.png: adaptive: 921 bytes, largest message 913 bytes, recommended "
              "up to 116 bytes\nDIR/small.png: naive: 10 bytes, largest message 2 bytes\nDIR/small.png: randomx: 7 "
              "bytes, largest message 0 bytes\nDIR/small.png: adaptive: 0 bytes, largest message 0 bytes, recommended "
              "up to 0 bytes\n"}},
        });
    }

    void toolCipher()
    {
        const QString secret = path(QStringLiteral("secret.txt"));
        QVERIFY(WriteFile(secret, "secret"));
        const QString cipher = path(QStringLiteral("cipher.txt"));
        // Encrypting runs once, before the table, because several rows decrypt its output.
        // value(2) is standard output, and an index beyond the list would give an empty string.
        const QStringList encrypted = Tool({QStringLiteral("encrypt"), QStringLiteral("--state=") + m_state, secret});
        QVERIFY(WriteFile(cipher, encrypted.value(2).toUtf8()));
        const QString wrongSize = path(QStringLiteral("wrongsize.txt"));
        QVERIFY(WriteFile(wrongSize, "abc"));
        // The first row checks the stored result and compares only status and standard error. The
        // cipher text is cut off, as it depends on random pad bytes and cannot stand in a table;
        // the "decrypt" row shows that it is right.
        runToolRows({
            {"encrypt", [&] { return encrypted.mid(0, 2); }, {"rc 0", ""}},
            {"encrypt nothing",
             [&] {
                 return Tool({"encrypt", "--state=" + m_state, path("empty.txt")});
             },
             {"rc 1", "velbrant-cli: DIR/empty.txt: Input plaintext is empty.\n", ""}},
            {"decrypt",
             [&] {
                 // "secret" comes back without an added line break, byte for byte what was
                 // encrypted.
                 return Tool({"decrypt", "--state=" + m_state, cipher});
             },
             {"rc 0", "", "secret"}},
            {"decrypt a wrong size",
             [&] {
                 return Tool({"decrypt", "--state=" + m_state, wrongSize});
             },
             {"rc 1", "velbrant-cli: DIR/wrongsize.txt: encrypted message is empty.\n", ""}},
            {"decrypt under another cipher",
             [&] {
                 // --cipher takes precedence over what the state says, so the text is decrypted
                 // with another cipher than it was made with.
                 return Tool({"decrypt", "--state=" + m_state, "--cipher=serpent", cipher});
             },
             {"rc 1", "velbrant-cli: DIR/cipher.txt: Decrypted message does not seem to be valid.\n", ""}},
            {"decrypt nothing",
             [&] {
                 return Tool({"decrypt", "--state=" + m_state, path("empty.txt")});
             },
             {"rc 1", "velbrant-cli: DIR/empty.txt: encrypted message is empty.\n", ""}},
            {"state missing",
             [&] {
                 return Tool({"decrypt", "--state=" + path("missing.txt"), cipher});
             },
             {"rc 1", "velbrant-cli: DIR/missing.txt: does not exist\n", ""}},
        });
    }
};

// Supplies main() with the application object the windows need and runs the slots. The class is
// declared in a .cpp file, so the moc output has to be included at the end, after the class it
// refers to.
QTEST_MAIN(EnglishMessagesTest)
#include "englishmessages_test.moc"
