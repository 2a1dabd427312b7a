// What the tool writes: messages in one form on standard error, -q, "-" for pictures in and out, several
// pictures at once, and the JSON of capacity, extract and analyse.

#include "cli/command.h"
#include "clitest.h"
#include "crypto/base64.h"
#include "imageio/imageio.h"
#include "support/noisepicture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

const char kWalkState[] = "[PasswordState]\n_Cold=1\nCommonPhrase=meadow walk\n";

class OutputCli : public TempFolderTest
{
protected:
    OutputCli() : TempFolderTest("velbrant-output") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        const Picture noisy = NoisePicture(80, 60, 77);
        ASSERT_TRUE(SavePicture(noisy, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
        ASSERT_TRUE(
            SavePicture(Picture(40, 30, 0x405060u), QString::fromStdString(path("small.png")), ImageFormat::Png).ok);
        walk = write("walk.txt", kWalkState);
    }

    std::vector<QJsonObject> jsonLines(const std::string& out)
    {
        std::vector<QJsonObject> objects;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
            EXPECT_TRUE(doc.isObject()) << line;
            objects.push_back(doc.object());
        }
        return objects;
    }

    std::string walk;
};

// The share in "Message occupies 1.2% of an image.", as the window words it.
std::string ShareIn(const std::string& err)
{
    const std::string before = "Message occupies ";
    const std::size_t at = err.find(before);
    if (at == std::string::npos)
        return "";
    return err.substr(at + before.size(), err.find('%', at) - at - before.size());
}

} // namespace

TEST_F(OutputCli, EveryLineOnStandardErrorNamesTheToolAndTheFileItIsAbout)
{
    write("text.txt", "not a picture");
    const struct
    {
        std::vector<std::string> args;
        std::string input;
        std::string about; // the file the message names, "" for none
    } rows[] = {
        {{"capacity", "@/text.txt"}, "", "@/text.txt"},
        {{"analyse", "@/text.txt"}, "", "@/text.txt"},
        {{"extract", "@/photo.png"}, "", "@/photo.png"},
        {{"insert", "--no-password", "@/small.png", "@/out.png"}, std::string(5000, 'x'), "@/small.png"},
        {{"insert", "--no-password", "@/small.png", "@/out.png"}, "", "@/small.png"},
        {{"insert", "--no-password", "--encrypted", "@/small.png", "@/out2.png"}, "no cipher text", "standard input"},
        {{"encrypt", "@/empty.txt"}, "", "@/empty.txt"},
        {{"encrypt"}, "", ""},
        {{"covert", "@/photo.png", "@/nofolder/out.png"}, "", "@/nofolder/out.png"},
        {{"capacity", "-"}, "not a picture either", "standard input"},
        {{"password", "--state", "@/missing.txt"}, "", "@/missing.txt"},
    };
    write("empty.txt", "");
    for (const auto& row : rows) {
        const auto expand = [&](std::string a) { return a.rfind('@', 0) == 0 ? dir.string() + a.substr(1) : a; };
        std::vector<std::string> args;
        for (const std::string& a : row.args)
            args.push_back(expand(a));
        const std::string about = expand(row.about);
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun r = Cli(args, row.input);
        EXPECT_EQ(r.rc, 1);
        ASSERT_FALSE(r.err.empty());
        std::istringstream lines(r.err);
        const std::string prefix = "velbrant-cli: " + (about.empty() ? "" : about + ": ");
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
            // No second name: a message about a file names it once, in front.
            EXPECT_EQ(line.find("Cannot load"), std::string::npos) << line;
            EXPECT_EQ(line.find("The state file"), std::string::npos) << line;
            if (about.empty()) {
                EXPECT_EQ(line.find(dir.string()), std::string::npos) << line;
            }
        }
    }
}

TEST_F(OutputCli, QuietKeepsErrorsAndDropsTheRest)
{
    const struct
    {
        std::vector<std::string> args;
        std::string input;
        int rc;
        bool errors; // whether standard error still says something
    } rows[] = {
        {{"-q", "insert", "--no-password", path("photo.png"), path("q1.png")}, "hidden", 0, false},
        {{"insert", "--quiet", "--no-password", path("photo.png"), path("q2.png")}, "hidden", 0, false},
        {{"extract", "-q", path("q1.png")}, "", 0, false},
        {{"-q", "extract", path("photo.png")}, "", 1, true},
        {{"-q", "insert", "--no-password", path("small.png"), path("q3.png")}, std::string(9000, 'x'), 1, true},
        {{"-q", "capacity", path("missing.png")}, "", 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const CliRun r = Cli(row.args, row.input);
        EXPECT_EQ(r.rc, row.rc) << r.err;
        EXPECT_EQ(!r.err.empty(), row.errors) << r.err;
    }
    EXPECT_EQ(Cli({"-q", "extract", path("q1.png")}).out, "hidden");
    // Without -q the same run speaks.
    EXPECT_NE(Cli({"extract", path("q1.png")}).err, "");
}

TEST_F(OutputCli, DashReadsThePictureFromStandardInputAndWritesPngToStandardOutput)
{
    const std::string photo = read(path("photo.png"));
    ASSERT_EQ(Cli({"insert", "--state", walk, path("photo.png"), path("hidden.png")}, "under the oak").rc, 0);
    const std::string hidden = read(path("hidden.png"));

    // Each row: a run through "-" and the same run through files, which must agree byte for byte.
    const struct
    {
        const char* name;
        std::vector<std::string> dashed;
        std::string input;
        std::vector<std::string> filed;
        std::string file; // what the filed run wrote, compared with the dashed run's standard output
    } rows[] = {
        {"capacity", {"capacity", "-"}, photo, {"capacity", path("photo.png")}, ""},
        {"analyse", {"analyse", "-"}, photo, {"analyse", path("photo.png")}, ""},
        {"extract", {"extract", "--state", walk, "-"}, hidden, {"extract", "--state", walk, path("hidden.png")}, ""},
        {"clear", {"clear", "-", "-"}, photo, {"clear", path("photo.png"), path("cleared.png")}, "cleared.png"},
        {"covert",
         {"covert", "--grey", path("photo.png"), "-"},
         "",
         {"covert", "--grey", path("photo.png"), path("covert.png")},
         "covert.png"},
        {"insert",
         {"insert", "--state", walk, "--message", write("msg.txt", "under the oak"), "-", "-"},
         photo,
         {"insert", "--state", walk, "--message", path("msg.txt"), path("photo.png"), path("again.png")},
         "again.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliRun dashed = Cli(row.dashed, row.input);
        const CliRun filed = Cli(row.filed);
        EXPECT_EQ(dashed.rc, 0) << dashed.err;
        EXPECT_EQ(filed.rc, 0) << filed.err;
        if (row.file.empty()) {
            EXPECT_EQ(dashed.out, filed.out);
        } else {
            EXPECT_EQ(dashed.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
            EXPECT_TRUE(dashed.out == read(path(row.file))) << "standard output differs from " << row.file;
        }
    }
    EXPECT_EQ(read(path("again.png")), hidden);
}

TEST_F(OutputCli, SeveralPicturesArePrefixedAndAllMustSucceed)
{
    ASSERT_EQ(Cli({"insert", "--no-password", path("photo.png"), path("a.png")}, "first\nsecond line\n").rc, 0);
    for (const std::string command : {"capacity", "analyse"}) {
        SCOPED_TRACE(command);
        const CliRun one = Cli({command, path("photo.png")});
        const CliRun small = Cli({command, path("small.png")});
        ASSERT_EQ(one.rc, 0);

        const CliRun both = Cli({command, path("photo.png"), path("small.png")});
        EXPECT_EQ(both.rc, 0);
        std::string expected;
        for (const auto& [name, run] : {std::pair{path("photo.png"), one}, std::pair{path("small.png"), small}}) {
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);)
                expected += name + ": " + line + "\n";
        }
        EXPECT_EQ(both.out, expected);

        const CliRun withMissing = Cli({command, path("photo.png"), path("missing.png"), path("small.png")});
        EXPECT_EQ(withMissing.rc, 1);
        EXPECT_EQ(withMissing.out, expected);
        EXPECT_EQ(withMissing.err, "velbrant-cli: " + path("missing.png") + ": does not exist\n");

        // One standard input for the pictures, as for the state.
        const CliRun twice = Cli({command, "-", path("photo.png"), "-"}, read(path("photo.png")));
        EXPECT_EQ(twice.rc, 2);
        EXPECT_EQ(twice.out, "");
        EXPECT_TRUE(OneLine(twice.err)) << twice.err;
    }

    const CliRun found = Cli({"extract", path("a.png"), path("a.png")});
    EXPECT_EQ(found.rc, 0) << found.err;
    const std::string lines = path("a.png") + ": first\n" + path("a.png") + ": second line\n";
    EXPECT_EQ(found.out, lines + lines);
    const CliRun oneEmpty = Cli({"extract", path("a.png"), path("photo.png")});
    EXPECT_EQ(oneEmpty.rc, 1);
    EXPECT_EQ(oneEmpty.out, lines);
    EXPECT_NE(oneEmpty.err.find("velbrant-cli: " + path("photo.png") + ": Image does not contain any message"),
              std::string::npos)
        << oneEmpty.err;
}

TEST_F(OutputCli, CapacityJsonHoldsTheFiguresOfTheText)
{
    const CliRun text = Cli({"capacity", path("photo.png")});
    const CliRun json = Cli({"capacity", "--json", path("photo.png"), path("missing.png")});
    EXPECT_EQ(json.rc, 1);
    const std::vector<QJsonObject> objects = jsonLines(json.out);
    ASSERT_EQ(objects.size(), 2u);
    const QJsonObject& photo = objects[0];
    EXPECT_EQ(photo.value("image").toString().toStdString(), path("photo.png"));
    EXPECT_EQ(photo.value("width").toInt(), 80);
    EXPECT_EQ(photo.value("height").toInt(), 60);
    std::string rebuilt;
    for (const char* method : {"naive", "randomx", "adaptive"}) {
        const QJsonObject figures = photo.value(method).toObject();
        ASSERT_TRUE(figures.value("capacity").isDouble()) << method;
        ASSERT_TRUE(figures.value("largest_message").isDouble()) << method;
        rebuilt += std::string(method) + ": " + std::to_string(figures.value("capacity").toInt()) +
                   " bytes, largest message " + std::to_string(figures.value("largest_message").toInt()) + " bytes";
        if (figures.contains("recommended_message"))
            rebuilt += ", recommended up to " + std::to_string(figures.value("recommended_message").toInt()) + " bytes";
        rebuilt += '\n';
    }
    EXPECT_TRUE(photo.value("adaptive").toObject().value("recommended_message").isDouble());
    EXPECT_EQ(rebuilt, text.out);
    EXPECT_EQ(objects[1].value("image").toString().toStdString(), path("missing.png"));
    EXPECT_EQ(objects[1].value("error").toString().toStdString(), "does not exist");
}

TEST_F(OutputCli, ExtractJsonDescribesEachMessage)
{
    const std::string binary("bytes\0with a zero", 17);
    const CliRun cipher = Cli({"encrypt", "--state", walk}, "a letter");
    ASSERT_EQ(cipher.rc, 0);
    const struct
    {
        const char* name;
        std::vector<std::string> insertArgs;
        std::string message;
        std::string method, encoding;
        int flag;
        std::string carried; // the message field decoded: the text or the bytes behind the Base64
    } rows[] = {
        {"plain naive",
         {"--method", "naive"},
         "gr\xC3\xBC\xC3\x9F"
         "e \"quoted\"\n",
         "naive",
         "text",
         0,
         "gr\xC3\xBC\xC3\x9F"
         "e \"quoted\"\n"},
        {"plain randomx", {}, "by the gate", "randomx", "text", 0, "by the gate"},
        {"binary", {}, binary, "randomx", "base64", 0, binary},
        {"encrypted", {"--encrypted"}, cipher.out, "randomx", "base64", 1, Base64DecodeLenient(cipher.out)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> insert = {"insert", "--state", walk, "--force"};
        insert.insert(insert.end(), row.insertArgs.begin(), row.insertArgs.end());
        insert.insert(insert.end(), {path("photo.png"), path("h.png")});
        ASSERT_EQ(Cli(insert, row.message).rc, 0);

        const CliRun window = Cli({"extract", "--state", walk, path("h.png")});
        const CliRun json = Cli({"extract", "--json", "--state", walk, path("h.png"), path("small.png")});
        EXPECT_EQ(json.rc, 1);
        const std::vector<QJsonObject> objects = jsonLines(json.out);
        ASSERT_EQ(objects.size(), 2u);
        const QJsonObject& o = objects[0];
        EXPECT_EQ(o.value("image").toString().toStdString(), path("h.png"));
        EXPECT_TRUE(o.value("found").toBool());
        EXPECT_EQ(o.value("method").toString().toStdString(), row.method);
        EXPECT_EQ(o.value("flag").toInt(), row.flag);
        EXPECT_EQ(o.value("encrypted").toBool(), row.flag == 1);
        EXPECT_EQ(o.value("length").toInt(), static_cast<int>(row.carried.size()));
        EXPECT_EQ(o.value("encoding").toString().toStdString(), row.encoding);
        const QByteArray field = o.value("message").toString().toUtf8();
        const std::string carried =
            row.encoding == "text" ? field.toStdString() : QByteArray::fromBase64(field).toStdString();
        EXPECT_TRUE(carried == row.carried) << carried;
        // The share is the figure the window reports, as a number.
        ASSERT_TRUE(o.value("share").isDouble());
        EXPECT_EQ(QString::number(o.value("share").toDouble()).toStdString(), ShareIn(window.err));

        EXPECT_EQ(objects[1].value("image").toString().toStdString(), path("small.png"));
        EXPECT_FALSE(objects[1].value("found").toBool());
        EXPECT_EQ(objects[1].keys(), (QStringList{"found", "image"}));
    }
}
