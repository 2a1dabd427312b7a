// "Harder to detect" on the Method page and the Detectability readout of the Covert image page, through the window.
#include "windowtest.h"

#include "analysis/detectability.h"
#include "app/corewords.h"
#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "stegano/commands.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

const char kHarderKey[] = "Steganography/HarderToDetect";
const char kUntouched[] = "Looks like an untouched picture";
const char kAtTheTop[] = "A hidden message starting at the top is plain to see";

// Smooth shapes with a little sensor noise, as a photograph's samples are; the lowest bits of a
// pure-noise picture would tell the detectors nothing.
Picture PhotoLike(int32_t width, int32_t height)
{
    std::mt19937 random(31);
    std::normal_distribution<double> noise(0.0, 1.5);
    Picture photo(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double base = 120 + 60 * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.2 * x - 0.1 * y;
            auto sample = [&](double v) {
                return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v + noise(random))), 0, 255));
            };
            photo.At(x, y) = (sample(base) << 16) | (sample(0.8 * base + 20) << 8) | sample(250 - base);
        }
    }
    return photo;
}

KeyMaterial NoPasswordKey()
{
    return CalculateDigest("meadows");
}

std::string Letters(std::size_t n)
{
    std::mt19937 random(5);
    std::string text(n, ' ');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

struct Window
{
    TVelbrantMainForm window;
    DialogRecorder dialogs{&window};
    QCheckBox* harder = Child<QCheckBox>(&window, "HarderToDetect");
    QLabel* readout = Child<QLabel>(&window, "Detectability");
    QTabWidget* inner = Child<QTabWidget>(&window, "SteganographyPageControl");

    Window()
    {
        Child<QTabWidget>(&window, "MainNotebook")->setCurrentWidget(Child<QWidget>(&window, "SteganographySheet"));
    }
    void load(const QString& path)
    {
        dialogs.nextFileName = path;
        Child<QToolButton>(&window, "OpenFileNameBrowse")->click();
    }
    void insert(const std::string& text)
    {
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QString::fromStdString(text));
        Child<QAbstractButton>(&window, "SteganoInsert")->click();
    }
    void showCovertPage()
    {
        inner->setCurrentWidget(Child<QWidget>(&window, "OpenImageSheet"));
        inner->setCurrentWidget(Child<QWidget>(&window, "CovertImageSheet"));
    }
};

} // namespace

class DetectabilityWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_photo;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QString::fromLatin1(kHarderKey));
        QSettings().remove(QStringLiteral("Steganography/NoPasswordPhrase"));
        ConfigureImageReaders();
        m_photo = m_dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(SavePicture(PhotoLike(240, 180), m_photo, ImageFormat::Png).ok);
    }
    void cleanup() { QSettings().remove(QString::fromLatin1(kHarderKey)); }

    void harderToDetectIsOffAtFirstAndRemembered()
    {
        {
            Window w;
            QVERIFY(!w.harder->isChecked());
            QCOMPARE(w.harder->text(), QStringLiteral("&Harder to detect"));
            QCOMPARE(w.harder->parentWidget()->objectName(), QStringLiteral("TextOptionsGroup"));
            w.harder->click();
            QCOMPARE(QSettings().value(QString::fromLatin1(kHarderKey)).toBool(), true);
        }
        {
            Window w;
            QVERIFY(w.harder->isChecked());
            w.harder->click();
            QCOMPARE(QSettings().value(QString::fromLatin1(kHarderKey)).toBool(), false);
        }
        Window w;
        QVERIFY(!w.harder->isChecked());
    }

    // Ticked, Insert steps samples; every reader of carrier bits sees what plain Insert gives.
    void insertHidesBySteps_data()
    {
        QTest::addColumn<bool>("naive");
        QTest::newRow("Random X") << false;
        QTest::newRow("Naive") << true;
    }
    void insertHidesBySteps()
    {
        QFETCH(bool, naive);
        const std::string text = Letters(4000);
        const SteganoMethod method = naive ? SteganoMethod::Naive : SteganoMethod::RandomX;
        const InsertOutcome plain = InsertCommand(PhotoLike(240, 180), text, 0, method, NoPasswordKey());
        QVERIFY(plain.ok);

        Window w;
        w.harder->click();
        if (naive)
            Child<QAbstractButton>(&w.window, "SteganoAlgorithmNaive")->click();
        w.load(m_photo);
        w.insert(text);
        const Picture& stepped = w.window.OpenImagePicture();
        QVERIFY(stepped != plain.picture);
        QCOMPARE(CovertImageOf(true, true, true, false, stepped),
                 CovertImageOf(true, true, true, false, plain.picture));
        const ExtractOutcome found = RunExtract(stepped, NoPasswordKey());
        QVERIFY(found.found);
        QVERIFY(found.text == text);
        QCOMPARE(w.dialogs.texts().size(), 1);
        // The detectors of lowest-bit replacement see nothing; the box says what a trained one
        // would, not that the picture looks untouched. 4000 bytes are over 30 % of Random X's room.
        QVERIFY2(!w.dialogs.texts()[0].contains(QLatin1String(kUntouched)), qPrintable(w.dialogs.texts()[0]));
        QVERIFY2(w.dialogs.texts()[0].endsWith(
                     QStringLiteral("\rA trained detector would be right about 96 % of the time.")),
                 qPrintable(w.dialogs.texts()[0]));
    }

    void insertTellsWhatADetectorWouldSee_data()
    {
        QTest::addColumn<bool>("naive");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("Random X") << false << "A detector would suspect a hidden message (about ";
        QTest::newRow("Naive") << true << kAtTheTop;
    }
    void insertTellsWhatADetectorWouldSee()
    {
        QFETCH(bool, naive);
        QFETCH(QString, sentence);
        Window w;
        if (naive)
            Child<QAbstractButton>(&w.window, "SteganoAlgorithmNaive")->click();
        w.load(m_photo);
        w.insert(Letters(4000));
        const Picture& shown = w.window.OpenImagePicture();
        const Detectability d = AnalyseWords(shown.Words().data(), shown.Width(), shown.Height());
        const QString box = w.dialogs.texts().value(0);
        QVERIFY2(box.startsWith(QLatin1String("Message has been successfully inserted.\rMessage occupies ")),
                 qPrintable(box));
        QVERIFY2(box.endsWith(QLatin1Char('\r') + CoreWords::verdict(d) + QLatin1Char('.')), qPrintable(box));
        QVERIFY2(box.contains(QLatin1Char('\r') + sentence), qPrintable(box));
    }

    void randomClearStepsSamplesWhenTicked()
    {
        Window w;
        w.harder->click();
        w.load(m_photo);
        const Picture before = w.window.OpenImagePicture();
        Child<QAbstractButton>(&w.window, "RandomClearButton")->click();
        const Picture& after = w.window.OpenImagePicture();
        int crossed = 0;
        for (std::size_t k = 0; k < before.PixelCount(); ++k) {
            for (int shift : {16, 8, 0}) {
                const int a = static_cast<int>((before.Words()[k] >> shift) & 0xFFu);
                const int b = static_cast<int>((after.Words()[k] >> shift) & 0xFFu);
                // A pixel drawn again may be stepped again; the draws come from the clock, and nine
                // draws of one pixel have odds below 1e-7. A wrap would show as 255.
                QVERIFY(std::abs(a - b) <= 8);
                crossed += (a >> 1) != (b >> 1);
            }
        }
        // Setting the lowest bit never leaves a pair of values; a step does half the time.
        QVERIFY(crossed > 1000);
    }

    // Pictures the detectors do not fit: the readout and the Insert box say so, with figures in 0..1.
    void readoutSaysWhenItCannotJudge_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        std::mt19937 random(17);
        Picture noise(200, 150);
        for (uint32_t& w : noise.Words())
            w = random() & 0xFFFFFFu;
        Picture stripes(200, 150);
        for (int32_t y = 0; y < stripes.Height(); ++y)
            for (int32_t x = 0; x < stripes.Width(); ++x)
                stripes.At(x, y) = (x / 9 + y / 4) % 2 == 0 ? 0x00FFFFFFu : 0x00202020u;
        const struct
        {
            const char* name;
            Picture picture;
            const char* reason;
        } cases[] = {
            {"noise.png", noise, "no structure for the predictor"},
            {"small.png", PhotoLike(20, 20), "too small"},
            {"stripes.png", stripes, "too few grey levels, as in a palette or 1-bit picture"},
        };
        for (const auto& c : cases) {
            const QString file = m_dir.filePath(QLatin1String(c.name));
            QVERIFY(SavePicture(c.picture, file, ImageFormat::Png).ok);
            QTest::newRow(c.name) << file << QString::fromLatin1(c.reason);
        }
    }
    void readoutSaysWhenItCannotJudge()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        const QString sentence = QStringLiteral("Cannot judge this picture: ") + reason;
        Window w;
        w.load(file);
        w.showCovertPage();
        QVERIFY2(w.readout->text().endsWith(QLatin1Char('\n') + sentence), qPrintable(w.readout->text()));
        QVERIFY2(!w.readout->text().contains(QLatin1String(" -")), qPrintable(w.readout->text()));
        w.insert("hidden");
        QCOMPARE(w.dialogs.texts().size(), 1);
        QVERIFY2(w.dialogs.texts()[0].endsWith(QLatin1Char('\r') + sentence + QLatin1Char('.')),
                 qPrintable(w.dialogs.texts()[0]));
    }

    void readoutFollowsTheCovertView()
    {
        Window w;
        w.showCovertPage();
        QCOMPARE(w.readout->text(), QString());
        w.load(m_photo);
        w.showCovertPage();
        auto expected = [&w] {
            const Picture& p = w.window.OpenImagePicture();
            return QStringLiteral("Detectability: ") +
                   CoreWords::detectabilitySummary(AnalyseWords(p.Words().data(), p.Width(), p.Height()));
        };
        QCOMPARE(w.readout->text(), expected());
        QVERIFY(w.readout->text().startsWith(QLatin1String("Detectability: weighted stego R ")));
        QVERIFY(w.readout->text().endsWith(QLatin1String(kUntouched)));

        // Insert does not refresh the page; showing it does.
        Child<QAbstractButton>(&w.window, "SteganoAlgorithmNaive")->click();
        w.insert(Letters(4000));
        QVERIFY(w.readout->text().endsWith(QLatin1String(kUntouched)));
        w.showCovertPage();
        QCOMPARE(w.readout->text(), expected());
        QVERIFY(w.readout->text().endsWith(QLatin1String(kAtTheTop)));

        Child<QAbstractButton>(&w.window, "ClearToZero")->click();
        Child<QAbstractButton>(&w.window, "ColourCheckBox")->click();
        QCOMPARE(w.readout->text(), expected());
    }
};

QTEST_MAIN(DetectabilityWindowTest)
#include "detectability_test.moc"
