// The window's words for Insert, Extract, the Method page's figures, the old messages, the read-back check and the
// wipes: English as the tool says it, German from the translation, every piece through a translator, figures kept.
#include "app/steganowords.h"
#include "app/translations.h"
#include "cli/steganowords.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <string>
#include <vector>

namespace {

// The tests read nesting from these marks. A method name inside a sentence comes out with its own
// pair within the sentence's pair, so a part that bypassed the translator shows up without one.
const QString kOpen = QStringLiteral("\u2039");
const QString kClose = QStringLiteral("\u203A");

// Puts every text of the words in angle quotes, so that a test sees which parts went through a translator.
class QuotingTranslator final : public QTranslator
{
public:
    // The source comes back with its placeholders still in it, so the words fill in their figures
    // after translation, as they would with a real language. Disambiguation and plural number are
    // ignored.
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        // A null string tells Qt to go on to the next translator or the source text, so texts of
        // other contexts stay unmarked. Wrapping the pointer in a QByteArray compares the
        // characters, not the addresses.
        if (QByteArray(context) != "SteganoWords")
            return {};
        return kOpen + QString::fromUtf8(source) + kClose;
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() then
    // returns false and sends no language change event. This one has an answer without a file.
    bool isEmpty() const override { return false; }
};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// The second field is the length shown to the user: kTwoOld reads "Naive, 12 bytes; Random X, 30
// bytes". One entry and two entries cover the list without and with a separator.
const std::vector<HiddenMessage> kOneOld = {{SteganoMethod::Naive, 5, 0, {}}};
const std::vector<HiddenMessage> kTwoOld = {{SteganoMethod::Naive, 12, 0, {}}, {SteganoMethod::RandomX, 30, 1, {}}};

// A fact of every kind the words take, worded by the window.
QStringList WindowWords()
{
    // The order of the list is fixed, because the tests collect it once per language and compare
    // the results index by index. capacity() gives several lines, and each becomes an entry of its
    // own.
    QStringList words;
    for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive}) {
        words << SteganoWords::insertRefusal({InsertRefusal::Kind::TooBig, 200, 2, method});
        // Five bytes fit a 100 x 100 picture with each method and give the line with a share. An 8
        // x 4 picture holds 2, 0 and 0 bytes, so 200 bytes give the "too big" line.
        words << SteganoWords::capacity(DescribeCapacity(100, 100, 5, method));
        words << SteganoWords::capacity(DescribeCapacity(8, 4, 200, method));
    }
    words << SteganoWords::insertRefusal({InsertRefusal::Kind::NoPicture, 0, 0, SteganoMethod::Naive})
          << SteganoWords::insertRefusal({InsertRefusal::Kind::EmptyMessage, 0, 0, SteganoMethod::Naive})
          << SteganoWords::insertRefusal({InsertRefusal::Kind::NotCarried, 0, 0, SteganoMethod::Adaptive})
          << SteganoWords::inserted({11, 3333});
    for (const int flag : {0, 1, 2})
        words << SteganoWords::found(flag, {5, 3333});
    ExtractOutcome nothing;
    words << SteganoWords::nothingFound(nothing);
    nothing.noPicture = true;
    // The capacity calls below pick the remaining forms: "1 byte" in the singular, "0 bytes"
    // without a share, and "No picture loaded" for a 0 x 0 picture.
    words << SteganoWords::nothingFound(nothing) << SteganoWords::aboveRecommendedQuestion(116)
          << SteganoWords::replaceQuestion(kOneOld) << SteganoWords::replaceQuestion(kTwoOld)
          << SteganoWords::capacity(DescribeCapacity(100, 100, 1, SteganoMethod::Naive))
          << SteganoWords::capacity(DescribeCapacity(100, 100, 0, SteganoMethod::Naive))
          << SteganoWords::capacity(DescribeCapacity(0, 0, 1, SteganoMethod::Naive))
          << SteganoWords::capacity(DescribeCapacity(0, 0, 5, SteganoMethod::Naive))
          << SteganoWords::readBackProblem(ReadBackProblem::NoMessage)
          << SteganoWords::readBackProblem(ReadBackProblem::AnotherMessage) << SteganoWords::noImageToClear();
    return words;
}

QStringList Numbers(const QString& text)
{
    // Digit runs are taken in order of appearance, so "0.33%" gives "0" and "33", and "0,33 %"
    // gives the same two. A thousands separator would split a figure and lengthen the list.
    QStringList numbers;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("\\d+")).globalMatch(text))
        numbers << match.captured();
    return numbers;
}

} // namespace

// The slots share two pieces of global state, the loaded translations and the default locale. Both
// are reset around each slot, so a slot may leave them changed when it ends or when a check
// returns early.
class SteganoWordsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The C locale gives a decimal point, which the expected English texts rely on whatever
        // the machine's own language is.
        UnloadTranslations();
        QLocale::setDefault(QLocale::c());
    }
    void cleanup() { init(); }

    // The window and the tool word each fact the same in English.
    void englishIsTheToolsEnglish()
    {
        for (const SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX, SteganoMethod::Adaptive}) {
            QCOMPARE(SteganoWords::methodName(method), Q(MethodNameText(method)));
            for (const InsertRefusal::Kind kind :
                 {InsertRefusal::Kind::None, InsertRefusal::Kind::NoPicture, InsertRefusal::Kind::EmptyMessage,
                  InsertRefusal::Kind::TooBig, InsertRefusal::Kind::NotCarried}) {
                // The length is one over the limit, 993 against 992. The same figures go with each
                // kind, so a wording that used them on one side only would fail the comparison.
                const InsertRefusal refusal{kind, 993, 992, method};
                QCOMPARE(SteganoWords::insertRefusal(refusal), Q(InsertRefusalText(refusal)));
            }
        }
        // The shares cover three shapes of percentage: 11 of 3333 is 0.33, 998 of 1000 is 99.8 and
        // rounds at two significant digits to 1E2, and 16 of 333333 is 0.0048.
        for (const CarrierShare share : {CarrierShare{11, 3333}, CarrierShare{998, 1000}, CarrierShare{16, 333333}}) {
            QCOMPARE(SteganoWords::inserted(share), Q(InsertedText(share)));
            for (const int flag : {0, 1, 2, 3})
                QCOMPARE(SteganoWords::found(flag, share), Q(FoundText(flag, share)));
        }
        ExtractOutcome outcome;
        for (const bool noPicture : {false, true}) {
            outcome.noPicture = noPicture;
            QCOMPARE(SteganoWords::nothingFound(outcome), Q(NothingFoundText(outcome)));
        }
        for (const ReadBackProblem problem :
             {ReadBackProblem::None, ReadBackProblem::NoMessage, ReadBackProblem::AnotherMessage})
            QCOMPARE(SteganoWords::readBackProblem(problem), Q(ReadBackProblemText(problem)));
        QCOMPARE(SteganoWords::noImageToClear(), Q(NoImageToClearText()));
        // The window asks where the tool tells.
        QCOMPARE(SteganoWords::aboveRecommendedQuestion(116), Q(AboveRecommendedText(116)) + "\rHide it anyway?");
        // The list in brackets is the tool's own text; the sentence around it is spelled out here.
        for (const auto& old : {kOneOld, kTwoOld})
            QCOMPARE(SteganoWords::replaceQuestion(old),
                     "This picture already holds a hidden message (" + Q(HiddenMessagesText(old)) + "). Replace it?");
    }

    void theMethodPageNamesTheSizeEveryLimitAndTheMessagesShare()
    {
        const QString head = QStringLiteral("Picture: 100 x 100 pixels\nNaive holds up to 3325 bytes, Random X up to "
                                            "2325\nAdaptive holds up to 913 bytes, recommended up to 116\n");
        // Naive and Adaptive are tried at their limit and one byte above it (3325 and 3326, 913
        // and 914), Random X one above. The share counts more than the text: one byte takes 0.21%
        // and five take 0.33%, so the four extra bytes add just 0.12. Adaptive at 200 bytes is
        // over its recommended 116 and still gets the plain share line.
        const struct
        {
            int32_t w, h;
            int64_t n;
            SteganoMethod method;
            QString text;
        } cases[] = {
            {100, 100, 5, SteganoMethod::Naive, head + "Message: 5 bytes, 0.33% of Naive"},
            {100, 100, 5, SteganoMethod::RandomX, head + "Message: 5 bytes, 0.47% of Random X"},
            {100, 100, 1, SteganoMethod::Naive, head + "Message: 1 byte, 0.21% of Naive"},
            {100, 100, 3325, SteganoMethod::Naive, head + "Message: 3325 bytes, 1E2% of Naive"},
            {100, 100, 3326, SteganoMethod::Naive, head + "Message: 3326 bytes, too big for Naive (at most 3325)"},
            {100, 100, 2326, SteganoMethod::RandomX, head + "Message: 2326 bytes, too big for Random X (at most 2325)"},
            {100, 100, 0, SteganoMethod::RandomX, head + "Message: 0 bytes"},
            {100, 100, 200, SteganoMethod::Adaptive, head + "Message: 200 bytes, 22% of Adaptive"},
            {100, 100, 913, SteganoMethod::Adaptive, head + "Message: 913 bytes, 1E2% of Adaptive"},
            {100, 100, 914, SteganoMethod::Adaptive, head + "Message: 914 bytes, too big for Adaptive (at most 913)"},
            {8, 4, 1, SteganoMethod::RandomX,
             "Picture: 8 x 4 pixels\nNaive holds up to 2 bytes, Random X up to 0\nAdaptive holds up to 0 bytes, "
             "recommended up to 0\nMessage: 1 byte, too big for Random X (at most 0)"},
            {0, 0, 5, SteganoMethod::Naive, "No picture loaded\nMessage: 5 bytes"},
            {0, 0, 1, SteganoMethod::Adaptive, "No picture loaded\nMessage: 1 byte"},
        };
        // Joining the lines lets one comparison check their number and order as well as their
        // wording.
        for (const auto& c : cases)
            QCOMPARE(SteganoWords::capacity(DescribeCapacity(c.w, c.h, c.n, c.method)).join(QLatin1Char('\n')), c.text);
    }

    // Every part of a text is the translator's, the method names inside the others too, and every figure is kept.
    void everyPartGoesThroughTheTranslatorAndKeepsItsFigures()
    {
        // The application does not own an installed translator. It is removed before the English
        // list is collected, or both lists would carry the marks.
        QuotingTranslator quoting;
        QCoreApplication::installTranslator(&quoting);
        const QStringList quoted = WindowWords();
        QCoreApplication::removeTranslator(&quoting);
        const QStringList english = WindowWords();
        QCOMPARE(quoted.size(), english.size());
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            QVERIFY2(quoted[i].startsWith(kOpen) && quoted[i].endsWith(kClose), qPrintable(quoted[i]));
            // A leftover "%1" would mean that a translated text came back but its figure was never
            // filled in.
            QVERIFY2(!quoted[i].contains(QRegularExpression(QStringLiteral("%[1-9]"))), qPrintable(quoted[i]));
            QCOMPARE(Numbers(quoted[i]), Numbers(english[i]));
        }
        // If a check below returns early, the destructor of QTranslator takes it out of the
        // application.
        QuotingTranslator again;
        QCoreApplication::installTranslator(&again);
        // Three levels of marks show three translated texts: the sentence, each entry and the
        // method name in it. The "; " stands between the entries' marks, so it is joined on
        // without translation.
        QCOMPARE(SteganoWords::replaceQuestion(kTwoOld),
                 kOpen + QStringLiteral("This picture already holds a hidden message (") + kOpen + kOpen +
                     QStringLiteral("Naive") + kClose + QStringLiteral(", 12 bytes") + kClose + QStringLiteral("; ") +
                     kOpen + kOpen + QStringLiteral("Random X") + kClose + QStringLiteral(", 30 bytes") + kClose +
                     QStringLiteral("). Replace it?") + kClose);
        QCOMPARE(SteganoWords::insertRefusal({InsertRefusal::Kind::TooBig, 200, 2, SteganoMethod::Adaptive}),
                 kOpen + QStringLiteral("Message is too big to fit into an image: 200 bytes, at most 2 with ") + kOpen +
                     QStringLiteral("Adaptive") + kClose + QStringLiteral(".") + kClose);
        QCoreApplication::removeTranslator(&again);
    }

    void germanHasNoEnglishAndTheLocalesDecimalComma()
    {
        const QLocale german(QLocale::German, QLocale::Germany);
        QVERIFY(LoadTranslations(german));
        QLocale::setDefault(german);
        // The German list is complete before the translation is unloaded and the locale reset,
        // since the words take both at the moment of the call.
        const QStringList inGerman = WindowWords();
        UnloadTranslations();
        QLocale::setDefault(QLocale::c());
        const QStringList english = WindowWords();
        QCOMPARE(inGerman.size(), english.size());
        for (qsizetype i = 0; i < english.size(); ++i) {
            QVERIFY2(inGerman[i] != english[i], qPrintable(english[i]));
            // Only the number of digit runs is compared. It stays the same when the point becomes
            // a comma, and rises if 3325 were written as 3.325.
            QCOMPARE(Numbers(inGerman[i]).size(), Numbers(english[i]).size());
        }
        // Loaded a second time for the exact sentences; cleanup() unloads it.
        QVERIFY(LoadTranslations(german));
        QLocale::setDefault(german);
        QCOMPARE(SteganoWords::inserted({11, 3333}),
                 QStringLiteral("Die Nachricht wurde erfolgreich eingebettet.\rSie belegt 0,33 % des Bildes."));
        QCOMPARE(SteganoWords::replaceQuestion(kTwoOld),
                 QStringLiteral("Dieses Bild enthält bereits eine versteckte Nachricht (Naiv, 12 Bytes; Random X, 30 "
                                "Bytes). Soll sie ersetzt werden?"));
        QCOMPARE(SteganoWords::capacity(DescribeCapacity(100, 100, 200, SteganoMethod::Adaptive)).last(),
                 QStringLiteral("Nachricht: 200 Bytes, 22 % von Adaptiv"));
        // Large figures keep their digits together, as in English.
        QCOMPARE(SteganoWords::capacity(DescribeCapacity(100, 100, 0, SteganoMethod::Naive)).at(1),
                 QStringLiteral("Naiv fasst bis zu 3325 Bytes, Random X bis zu 2325"));
    }

    // A decimal point outside ASCII is put in after the rule has placed it.
    void aDecimalPointOfAnyScript()
    {
        QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
        const QString point = QLocale().decimalPoint();
        // Without this the test could pass on a locale that uses a plain point and would prove
        // nothing.
        QVERIFY(point != QLatin1String("."));
        // Only the separator follows the locale; the digits stay ASCII. "1E2" has no separator, so
        // it comes out unchanged.
        QCOMPARE(SteganoWords::percentage({11, 3333}), QStringLiteral("0") + point + QStringLiteral("33"));
        QCOMPARE(SteganoWords::percentage({998, 1000}), QStringLiteral("1E2"));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(SteganoWords::percentage({16, 333333}), QStringLiteral("0,0048"));
    }
};

QTEST_MAIN(SteganoWordsTest)
#include "steganowords_test.moc"
