#include "clitest.h"
#include "imageio/imageio.h"
#include "imaging/picture.h"
#include "support/pictureproblem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>

namespace {

const char kUntouched[] = "Looks like an untouched picture";
const char kAtTheTop[] = "A hidden message starting at the top is plain to see";

class AnalyseCli : public TempFolderTest
{
protected:
    AnalyseCli() : TempFolderTest("velbrant-analyse-cli") {}

    // Smooth shapes with a little sensor noise, as in a photograph; random bits in the lowest
    // bit of a pure-noise picture would tell the detectors nothing.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        std::mt19937 random(12);
        std::normal_distribution<double> noise(0.0, 1.5);
        photo = Picture(240, 180);
        for (int32_t y = 0; y < photo.Height(); ++y) {
            for (int32_t x = 0; x < photo.Width(); ++x) {
                const double base = 120 + 60 * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.2 * x - 0.1 * y;
                auto sample = [&](double v) {
                    return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(v + noise(random))), 0, 255));
                };
                photo.At(x, y) = (sample(base) << 16) | (sample(0.8 * base + 20) << 8) | sample(250 - base);
            }
        }
        ASSERT_TRUE(SavePicture(photo, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
    }
    static Picture load(const std::string& file)
    {
        LoadResult loaded = LoadPicture(QString::fromStdString(file));
        EXPECT_TRUE(loaded.ok) << Described(loaded.problem);
        return loaded.picture;
    }
    std::string randomBytes(std::size_t n, unsigned seed)
    {
        std::mt19937 random(seed);
        std::string bytes(n, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        return write("message" + std::to_string(seed) + ".bin", bytes);
    }
    QJsonObject analyseJson(const std::string& file)
    {
        const CliRun run = Cli({"analyse", "--json", file});
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(OneLine(run.out)) << run.out;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(run.out), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out;
        EXPECT_TRUE(document.isObject()) << run.out;
        return document.object();
    }

    Picture photo;
};

TEST_F(AnalyseCli, JsonHoldsEveryEstimateAndTheVerdict)
{
    const std::string big = randomBytes(4000, 1); // 12017 pixels: 28 % of the picture
    ASSERT_EQ(Cli({"insert", "--no-password", "--message", big, path("photo.png"), path("randomx.png")}).rc, 0);
    ASSERT_EQ(Cli({"insert", "--no-password", "--harder", "--message", big, path("photo.png"), path("harder.png")}).rc,
              0);
    ASSERT_EQ(
        Cli({"insert", "--no-password", "--method", "naive", "--message", big, path("photo.png"), path("naive.png")})
            .rc,
        0);
    const double truth = 12017.0 / (240 * 180);
    const struct
    {
        const char* file;
        double share; // what weighted stego and sample pairs must find, to within tolerance
        double tolerance;
        const char* verdict;
    } cases[] = {
        {"photo.png", 0.0, 0.05, kUntouched},
        {"randomx.png", truth, 0.05, "A detector would suspect a hidden message (about "},
        {"harder.png", 0.0, 0.05, kUntouched},
        // Naive leaves the blue bit of a byte's third pixel 0: uneven bits, which the estimates meet less well.
        {"naive.png", truth, 0.1, kAtTheTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject o = analyseJson(path(c.file));
        EXPECT_EQ(o.keys(),
                  (QStringList{"blue", "cannot_judge", "green", "image", "red", "sequential", "spa", "verdict"}));
        EXPECT_TRUE(o.value("cannot_judge").isNull());
        EXPECT_EQ(o.value("image").toString().toStdString(), path(c.file));
        const QJsonObject spa = o.value("spa").toObject();
        EXPECT_EQ(spa.keys(), (QStringList{"blue", "green", "red"}));
        for (const char* channel : {"red", "green", "blue"}) {
            ASSERT_TRUE(o.value(channel).isDouble()) << channel;
            ASSERT_TRUE(spa.value(channel).isDouble()) << channel;
            EXPECT_NEAR(o.value(channel).toDouble(), c.share, c.tolerance) << channel;
            EXPECT_NEAR(spa.value(channel).toDouble(), c.share, c.tolerance) << channel;
        }
        // This picture's smooth histogram lets the chi-square attack pass all its rows: only the
        // verdict, which weighs the rows' own estimates, tells the message at the top.
        ASSERT_TRUE(o.value("sequential").isDouble());
        EXPECT_GE(o.value("sequential").toDouble(), 0.0);
        EXPECT_LE(o.value("sequential").toDouble(), 1.0);
        EXPECT_EQ(o.value("verdict").toString().toStdString().substr(0, std::strlen(c.verdict)), c.verdict);
    }
}

TEST_F(AnalyseCli, ANaiveFrameShowsAsTheChiSquareSpan)
{
    // Every sample even: pairs of values far from even, as in a picture scaled up from fewer levels.
    ASSERT_TRUE(
        SavePicture(MaskedCopy(photo, 0x00FEFEFEu), QString::fromStdString(path("even.png")), ImageFormat::Png).ok);
    const struct
    {
        std::size_t bytes;
        double span; // the frame's share of the picture
    } cases[] = {{4000, 12017.0 / (240 * 180)}, {1000, 3017.0 / (240 * 180)}, {10000, 30017.0 / (240 * 180)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string out = path("naive" + std::to_string(c.bytes) + ".png");
        ASSERT_EQ(Cli({"insert", "--no-password", "--method", "naive", "--message", randomBytes(c.bytes, 3),
                       path("even.png"), out})
                      .rc,
                  0);
        const QJsonObject o = analyseJson(out);
        EXPECT_NEAR(o.value("sequential").toDouble(), c.span, 0.03);
        EXPECT_EQ(o.value("verdict").toString().toStdString(), kAtTheTop);
    }
    EXPECT_EQ(analyseJson(path("even.png")).value("sequential").toDouble(), 0.0);
}

TEST_F(AnalyseCli, TextShowsEachFigureWithThreeDecimals)
{
    const CliRun run = Cli({"analyse", path("photo.png")});
    ASSERT_EQ(run.rc, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    ASSERT_EQ(all.size(), 8u) << run.out;
    const std::regex figure(R"([a-z -]+: -?[0-9]\.[0-9]{3})");
    for (std::size_t k = 0; k + 1 < all.size(); ++k)
        EXPECT_TRUE(std::regex_match(all[k], figure)) << all[k];
    EXPECT_EQ(all.back(), kUntouched);
    // The same figures as the JSON, rounded.
    const QJsonObject o = analyseJson(path("photo.png"));
    char red[32];
    std::snprintf(red, sizeof red, "%.3f", o.value("red").toDouble());
    EXPECT_EQ(all[0], std::string("weighted stego red: ") + red);
}

// Estimates outside 0..1 are no shares, and on these pictures the detectors' figures mean nothing.
TEST_F(AnalyseCli, PicturesItCannotJudgeSayWhyInTextAndJson)
{
    std::mt19937 random(14);
    auto save = [&](const std::string& name, int32_t width, int32_t height, auto&& pixel) {
        Picture p(width, height);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                p.At(x, y) = pixel(x, y);
        EXPECT_TRUE(SavePicture(p, QString::fromStdString(path(name)), ImageFormat::Png).ok);
        return path(name);
    };
    const struct
    {
        std::string file;
        const char* reason;
    } cases[] = {
        {save("noise3.png", 3, 3, [&](int32_t, int32_t) { return random() & 0xFFFFFFu; }), "too small"},
        {save("ink.png", 300, 200, [](int32_t x, int32_t y) { return (x / 7 + y / 5) % 3 == 0 ? 0u : 0xFFFFFFu; }),
         "too few grey levels, as in a palette or 1-bit picture"},
        {save("noise.png", 300, 200, [&](int32_t, int32_t) { return random() & 0xFFFFFFu; }),
         "no structure for the predictor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string verdict = std::string("Cannot judge this picture: ") + c.reason;
        const QJsonObject o = analyseJson(c.file);
        EXPECT_EQ(o.value("cannot_judge").toString().toStdString(), c.reason);
        EXPECT_EQ(o.value("verdict").toString().toStdString(), verdict);
        const QJsonObject spa = o.value("spa").toObject();
        for (const char* channel : {"red", "green", "blue"}) {
            EXPECT_GE(o.value(channel).toDouble(-1), 0.0) << channel;
            EXPECT_LE(o.value(channel).toDouble(2), 1.0) << channel;
            EXPECT_GE(spa.value(channel).toDouble(-1), 0.0) << channel;
            EXPECT_LE(spa.value(channel).toDouble(2), 1.0) << channel;
        }
        const CliRun run = Cli({"analyse", c.file});
        EXPECT_EQ(run.rc, 0) << run.err;
        EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1), verdict + '\n');
        EXPECT_EQ(run.out.find(": -"), std::string::npos) << run.out;
    }
}

TEST_F(AnalyseCli, BadInputSaysWhy)
{
    const struct
    {
        std::vector<std::string> args;
        int rc;
    } cases[] = {
        {{"analyse"}, 2},
        {{"analyse", "--json"}, 2},
        {{"analyse", "-", "-"}, 2},
        {{"analyse", "--fast", "a.png"}, 2},
        {{"analyse", "/nonexistent/folder/a.png"}, 1},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.rc, c.rc) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(OneLine(run.err)) << run.err;
    }
    write("not-a-picture.png", "plain text");
    const CliRun text = Cli({"analyse", path("not-a-picture.png")});
    EXPECT_EQ(text.rc, 1);
    EXPECT_TRUE(OneLine(text.err)) << text.err;
}

TEST_F(AnalyseCli, JsonGivesOneLinePerPictureInTheirOrder)
{
    const std::string big = randomBytes(4000, 1);
    ASSERT_EQ(Cli({"insert", "--no-password", "--message", big, path("photo.png"), path("randomx.png")}).rc, 0);
    const QJsonObject clean = analyseJson(path("photo.png"));
    const QJsonObject hidden = analyseJson(path("randomx.png"));

    std::ifstream file(path("photo.png"), std::ios::binary);
    const std::string photoBytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const CliRun run =
        Cli({"analyse", "--json", path("randomx.png"), path("missing.png"), "-", path("photo.png")}, photoBytes);
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.err, "velbrant-cli: " + path("missing.png") + ": does not exist\n");
    std::vector<QJsonObject> objects;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    ASSERT_EQ(objects.size(), 4u) << run.out;
    EXPECT_EQ(objects[0], hidden);
    EXPECT_EQ(objects[1].keys(), (QStringList{"error", "image"}));
    EXPECT_EQ(objects[1].value("image").toString().toStdString(), path("missing.png"));
    EXPECT_EQ(objects[1].value("error").toString().toStdString(), "does not exist");
    // The same bytes through standard input give the same figures under the name "standard input".
    QJsonObject fromInput = objects[2];
    EXPECT_EQ(fromInput.take("image").toString().toStdString(), "standard input");
    fromInput.insert("image", QString::fromStdString(path("photo.png")));
    EXPECT_EQ(fromInput, clean);
    EXPECT_EQ(objects[3], clean);

    const CliRun none = Cli({"analyse", path("a.png"), path("b.png")});
    EXPECT_EQ(none.rc, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "velbrant-cli: " + path("a.png") + ": does not exist\nvelbrant-cli: " + path("b.png") +
                            ": does not exist\n");
}

// Every installation reads the same hidden bits from a picture hidden by steps.
TEST_F(AnalyseCli, InsertHarderHidesTheSameCarrierBits)
{
    const std::string message = randomBytes(3000, 2);
    for (const char* method : {"naive", "randomx"}) {
        SCOPED_TRACE(method);
        const std::string plain = path(std::string("plain-") + method + ".png");
        const std::string harder = path(std::string("harder-") + method + ".bmp");
        ASSERT_EQ(
            Cli({"insert", "--no-password", "--method", method, "--message", message, path("photo.png"), plain}).rc, 0);
        const CliRun hidden = Cli({"insert", "--no-password", "--method", method, "--harder", "--message", message,
                                   path("photo.png"), harder});
        ASSERT_EQ(hidden.rc, 0) << hidden.err;
        const Picture a = load(plain);
        const Picture b = load(harder);
        ASSERT_EQ(a.PixelCount(), b.PixelCount());
        EXPECT_NE(a, b);
        for (std::size_t k = 0; k < a.PixelCount(); ++k) {
            ASSERT_EQ(ReadCarrierBits(a.Words()[k]), ReadCarrierBits(b.Words()[k])) << k;
            for (int shift : {16, 8, 0}) {
                const int before = static_cast<int>((photo.Words()[k] >> shift) & 0xFFu);
                const int after = static_cast<int>((b.Words()[k] >> shift) & 0xFFu);
                ASSERT_LE(std::abs(before - after), 1) << k;
            }
        }
        const CliRun found = Cli({"extract", "--no-password", harder});
        EXPECT_EQ(found.rc, 0) << found.err;
        std::ifstream in(message, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(found.out == bytes);
    }
}

TEST_F(AnalyseCli, RandomClearHarderStepsSamples)
{
    ASSERT_EQ(Cli({"clear", "--random", "--harder", path("photo.png"), path("stepped.png")}).rc, 0);
    const Picture stepped = load(path("stepped.png"));
    int above = 0;
    for (std::size_t k = 0; k < stepped.PixelCount(); ++k) {
        for (int shift : {16, 8, 0}) {
            const int before = static_cast<int>((photo.Words()[k] >> shift) & 0xFFu);
            const int after = static_cast<int>((stepped.Words()[k] >> shift) & 0xFFu);
            // A pixel drawn again may be stepped again; the draws come from the clock, and nine
            // draws of one pixel have odds below 1e-7. A wrap would show as 255.
            ASSERT_LE(std::abs(before - after), 8) << k;
            above += (after >> 1) != (before >> 1);
        }
    }
    // Changed samples move across their pair of values about half the time.
    EXPECT_GT(above, 1000);
    // Random bits set in every sample are what the estimators are built for; steps leave them far lower. (The
    // verdict on the stepped picture is left alone: its draws come from the clock, and a small picture stepped
    // everywhere is now and then taken for a message from the top.)
    ASSERT_EQ(Cli({"clear", "--random", path("photo.png"), path("plain.png")}).rc, 0);
    const QJsonObject plain = analyseJson(path("plain.png"));
    const QJsonObject steps = analyseJson(path("stepped.png"));
    for (const char* channel : {"red", "green", "blue"})
        EXPECT_LT(steps.value(channel).toDouble() + 0.1, plain.value(channel).toDouble()) << channel;

    const CliRun wrong = Cli({"clear", "--harder", path("photo.png"), path("zero.png")});
    EXPECT_EQ(wrong.rc, 2);
    EXPECT_TRUE(OneLine(wrong.err)) << wrong.err;
}

} // namespace

namespace {

// The line with its string literals taken out: what is left is the JSON's own punctuation and figures.
std::string OutsideStrings(const std::string& line)
{
    std::string left;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inString && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            inString = !inString;
        else if (!inString)
            left += line[i];
    }
    return left;
}

} // namespace

TEST_F(AnalyseCli, JsonLooksAsTheToolsOtherJson)
{
    ASSERT_EQ(Cli({"insert", "--no-password", "--message", write("words.txt", "a, b: c"), path("photo.png"),
                   path("hidden.png")})
                  .rc,
              0);
    const struct
    {
        std::vector<std::string> args;
    } rows[] = {
        {{"capacity", "--json", path("photo.png"), path("missing.png")}},
        {{"extract", "--no-password", "--json", path("hidden.png"), path("missing.png")}},
        {{"analyse", "--json", path("hidden.png"), path("missing.png")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const CliRun run = Cli(row.args);
        std::istringstream lines(run.out);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count) {
            QJsonParseError error{};
            QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
            const std::string punctuation = OutsideStrings(line);
            EXPECT_EQ(punctuation.find_first_of(" \t"), std::string::npos) << line;
        }
        EXPECT_EQ(count, 2) << run.out;
    }
}
