#include "cli/command.h"
#include "clitest.h"
#include "crypto/VCsha512.h"
#include "crypto/base64.h"
#include "imageio/imageio.h"
#include "imaging/covert.h"
#include "stegano/commands.h"
#include "support/noisepicture.h"
#include "support/pictureproblem.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char kMeadowState[] = "[PasswordState]\r\n_Cold=1\r\nCommonPhrase=meadow walk\r\n";
const char kRiverState[] = "[PasswordState]\r\n_Cold=1\r\nCommonPhrase=river walk\r\n";
const std::string kNothing = "Image does not contain any message or a password is required.\n";

// Base64 in lines of 80 characters, each ended by LF: what extract prints for an encrypted message.
std::string PrintedCipherText(const std::string& bytes)
{
    const std::string b64 = Base64Encode(bytes);
    std::string printed;
    for (std::size_t i = 0; i < b64.size(); i += 80)
        printed += b64.substr(i, 80) + "\n";
    return printed;
}

class SteganoCli : public TempFolderTest
{
protected:
    SteganoCli() : TempFolderTest("velbrant-stegano-cli") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TempFolderTest::SetUp());
        const Picture noisy = NoisePicture(100, 100, 2024);
        photo = noisy;
        ASSERT_TRUE(SavePicture(photo, QString::fromStdString(path("photo.png")), ImageFormat::Png).ok);
    }
    static Picture load(const std::string& file)
    {
        LoadResult loaded = LoadPicture(QString::fromStdString(file));
        EXPECT_TRUE(loaded.ok) << Described(loaded.problem);
        return loaded.picture;
    }

    Picture photo;
};

TEST_F(SteganoCli, InsertThenExtractGivesTheMessageBackExactly)
{
    const std::string meadow = write("meadow.txt", kMeadowState);
    std::string binary = "line one\r\nline two\n";
    binary += '\0';
    binary += "\x01\xFF after a zero byte";
    const struct
    {
        const char* name;
        std::vector<std::string> keyArgs;
        std::string method;
        std::string out;
        bool fromStdin;
        std::string used, found; // 46 and 40 bytes of capacity 3333 (Naive) or 2333 (Random X)
    } cases[] = {
        {"naive, file, png", {"--no-password"}, "naive", "a.png", false, "1.4", "1.2"},
        {"random x, stdin, BMP", {"--no-password"}, "randomx", "b.BMP", true, "2", "1.7"},
        {"random x with a state", {"--state", meadow}, "randomx", "c.png", false, "2", "1.7"},
        {"default method", {"--no-password"}, "", "d.Png", true, "2", "1.7"},
        // 48 and 40 bytes of capacity 921
        {"adaptive, file, png", {"--no-password"}, "adaptive", "e.png", false, "5.2", "4.3"},
        {"adaptive with a state, stdin, BMP", {"--state", meadow}, "adaptive", "f.bmp", true, "5.2", "4.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"insert"};
        args.insert(args.end(), c.keyArgs.begin(), c.keyArgs.end());
        if (!c.method.empty())
            args.insert(args.end(), {"--method", c.method});
        if (!c.fromStdin)
            args.insert(args.end(), {"--message", write("message.bin", binary)});
        args.insert(args.end(), {path("photo.png"), path(c.out)});
        const CliRun inserted = Cli(args, c.fromStdin ? binary : "");
        ASSERT_EQ(inserted.rc, 0) << inserted.err;
        EXPECT_EQ(inserted.out, "");
        EXPECT_EQ(inserted.err, Said(path(c.out), "Message has been successfully inserted.\nMessage occupies " +
                                                      c.used + "% of an image.\n"));

        std::vector<std::string> extract = {"extract"};
        if (c.keyArgs.size() == 2)
            extract.insert(extract.end(), c.keyArgs.begin(), c.keyArgs.end());
        extract.push_back(path(c.out));
        const CliRun found = Cli(extract);
        EXPECT_EQ(found.rc, 0) << found.err;
        EXPECT_TRUE(found.out == binary) << found.out;
        EXPECT_EQ(found.err, Said(path(c.out), "Secret message has been found.\nPlaintext message is " +
                                                   std::to_string(binary.size()) + " bytes long.\nMessage occupies " +
                                                   c.found + "% of an image.\n"));
    }
}

TEST_F(SteganoCli, AdaptiveSaysWhenTheMessageIsLongerThanItRecommends)
{
    // 100 x 100 pixels: 116 bytes recommended, 913 the largest.
    for (const std::size_t n : {116u, 117u, 913u}) {
        SCOPED_TRACE(n);
        const std::string out = "long" + std::to_string(n) + ".png";
        const std::string message(n, 'q');
        const CliRun inserted =
            Cli({"insert", "--no-password", "--method", "adaptive", path("photo.png"), path(out)}, message);
        ASSERT_EQ(inserted.rc, 0) << inserted.err;
        const std::string note =
            Said(path("photo.png"), "The message is longer than the 116 bytes recommended for "
                                    "Adaptive in this picture: a trained detector could find it.\n");
        EXPECT_EQ(inserted.err.rfind(note, 0) == 0, n > 116) << inserted.err;
        EXPECT_EQ(Cli({"extract", path(out)}).out, message);
    }
    const CliRun json = Cli({"extract", "--json", path("long913.png")});
    EXPECT_NE(json.out.find("\"method\":\"adaptive\""), std::string::npos) << json.out;
    const CliRun wrong = Cli({"insert", "--no-password", "--method", "smart", path("photo.png"), path("x.png")}, "m");
    EXPECT_EQ(wrong.rc, 2);
    EXPECT_NE(wrong.err.find("--method takes naive, randomx or adaptive, not 'smart'"), std::string::npos) << wrong.err;
}

TEST_F(SteganoCli, EncryptedMessagesTravelAsTheirCipherBytes)
{
    std::mt19937 rng(7);
    std::string cipher(208, '\0');
    for (char& c : cipher)
        c = static_cast<char>(rng());
    // Printable cipher text as a user keeps it: LF line ends, 80 characters a line.
    const std::string printable = PrintedCipherText(cipher);
    const CliRun inserted = Cli({"insert", "--no-password", "--encrypted", "--message", write("cipher.txt", printable),
                                 path("photo.png"), path("hidden.png")});
    ASSERT_EQ(inserted.rc, 0) << inserted.err;
    const CliRun found = Cli({"extract", path("hidden.png")});
    EXPECT_EQ(found.rc, 0);
    EXPECT_EQ(found.out, printable);
    EXPECT_NE(found.err.find("Encrypted message is 208 bytes long."), std::string::npos) << found.err;

    const Picture hidden = load(path("hidden.png"));
    const ExtractOutcome core = RunExtract(hidden, CalculateDigest("meadows"));
    EXPECT_EQ(core.flag, 1);
    EXPECT_TRUE(core.text == cipher);
}

TEST_F(SteganoCli, RandomXFindsOnlyWithTheKeyItWasHiddenWith)
{
    const std::string meadow = write("meadow.txt", kMeadowState);
    const std::string river = write("river.txt", kRiverState);
    const CliRun inserted = Cli({"insert", "--state", meadow, path("photo.png"), path("hidden.png")}, "by the gate");
    ASSERT_EQ(inserted.rc, 0) << inserted.err;
    const struct
    {
        std::vector<std::string> args;
        int rc;
        std::string out;
    } cases[] = {
        {{"extract", path("hidden.png")}, 1, ""},
        {{"extract", "--no-password", path("hidden.png")}, 1, ""},
        {{"extract", "--state", river, path("hidden.png")}, 1, ""},
        {{"extract", "--state", meadow, path("hidden.png")}, 0, "by the gate"},
    };
    for (const auto& c : cases) {
        const CliRun r = Cli(c.args);
        EXPECT_EQ(r.rc, c.rc) << c.args[1];
        EXPECT_EQ(r.out, c.out);
        if (c.rc == 1) {
            EXPECT_EQ(r.err, Said(path("hidden.png"), kNothing));
        }
    }
    // --no-password is the pass phrase "meadows", as in the window.
    const InsertOutcome core =
        InsertCommand(photo, "from the core", 0, SteganoMethod::RandomX, CalculateDigest("meadows"));
    ASSERT_TRUE(SavePicture(core.picture, QString::fromStdString(path("core.png")), ImageFormat::Png).ok);
    EXPECT_EQ(Cli({"extract", path("core.png")}).out, "from the core");
}

TEST_F(SteganoCli, OutputNamesOtherThanPngOrBmpAreRefusedAndNothingIsWritten)
{
    for (const char* out : {"out.jpg", "out", "out.png.txt", "outpng", "out.tiff", ".png.gif"}) {
        const CliRun r = Cli({"insert", "--no-password", path("photo.png"), path(out)}, "hi");
        EXPECT_EQ(r.rc, 2) << out;
        EXPECT_FALSE(fs::exists(path(out))) << out;
        EXPECT_NE(r.err.find("OUT must end in .png or .bmp"), std::string::npos) << r.err;
        for (const std::vector<std::string>& other : std::vector<std::vector<std::string>>{
                 {"covert", path("photo.png"), path(out)}, {"clear", "--random", path("photo.png"), path(out)}}) {
            EXPECT_EQ(Cli(other).rc, 2) << other[0] << " " << out;
            EXPECT_FALSE(fs::exists(path(out)));
        }
    }
}

TEST_F(SteganoCli, AnExistingOutputIsReplacedOnlyWithForce)
{
    const std::string before = write("keep.png", "not a picture, but mine");
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"insert", "--no-password", path("photo.png"), before},
                                               {"covert", path("photo.png"), before},
                                               {"clear", path("photo.png"), before}}) {
        const CliRun r = Cli(args, "hi");
        EXPECT_EQ(r.rc, 1) << args[0];
        EXPECT_EQ(r.err, "velbrant-cli: " + before + ": exists; pass --force to replace it\n");
        EXPECT_EQ(read(before), "not a picture, but mine");
    }
    const CliRun forced = Cli({"insert", "--no-password", "--force", path("photo.png"), before}, "hi");
    EXPECT_EQ(forced.rc, 0) << forced.err;
    EXPECT_EQ(Cli({"extract", before}).out, "hi");
    // The picture itself may be the output.
    const std::string self = path("self.png");
    fs::copy_file(path("photo.png"), self);
    EXPECT_EQ(Cli({"insert", "--no-password", "--force", "--method", "naive", self, self}, "mine").rc, 0);
    EXPECT_EQ(Cli({"extract", self}).out, "mine");
}

TEST_F(SteganoCli, RefusedInsertionsSayWhyAndWriteNothing)
{
    const std::string text = write("notapicture.png", "plain text");
    const struct
    {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int rc;
        std::string err; // the whole of standard error, or a part of it when it starts with "..."
    } cases[] = {
        {"too big",
         {"insert", "--no-password", path("photo.png"), path("o.png")},
         std::string(2326, 'x'),
         1,
         "Message is too big to fit into an image: 2326 bytes, at most 2325 with Random X.\n"},
        {"too big for naive",
         {"insert", "--no-password", "--method", "naive", path("photo.png"), path("o.png")},
         std::string(3326, 'x'),
         1,
         "Message is too big to fit into an image: 3326 bytes, at most 3325 with Naive.\n"},
        {"empty",
         {"insert", "--no-password", path("photo.png"), path("o.png")},
         "",
         1,
         "Message is empty. There is nothing to insert into an image.\n"},
        {"encrypted without cipher text",
         {"insert", "--no-password", "--encrypted", path("photo.png"), path("o.png")},
         "!!!",
         1,
         "Message is empty. There is nothing to insert into an image.\n"},
        {"no such picture", {"insert", "--no-password", path("none.png"), path("o.png")}, "hi", 1, "..."},
        {"not a picture", {"insert", "--no-password", text, path("o.png")}, "hi", 1, "..."},
        {"no such message file",
         {"insert", "--no-password", "--message", path("none.txt"), path("photo.png"), path("o.png")},
         "",
         1,
         "..."},
        {"no key option", {"insert", path("photo.png"), path("o.png")}, "hi", 2, "..."},
        {"both key options",
         {"insert", "--no-password", "--state", path("x"), path("photo.png"), path("o.png")},
         "hi",
         2,
         "..."},
        {"bad method",
         {"insert", "--no-password", "--method", "random", path("photo.png"), path("o.png")},
         "hi",
         2,
         "..."},
        {"missing OUT", {"insert", "--no-password", path("photo.png")}, "hi", 2, "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = Cli(c.args, c.input);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, "");
        if (c.err == "...") {
            EXPECT_FALSE(r.err.empty());
        } else {
            EXPECT_EQ(r.err, Said(path("photo.png"), c.err));
        }
        EXPECT_FALSE(fs::exists(path("o.png")));
    }
    const CliRun capacity = Cli({"capacity", path("photo.png")});
    EXPECT_EQ(capacity.out, "naive: 3333 bytes, largest message 3325 bytes\n"
                            "randomx: 2333 bytes, largest message 2325 bytes\n"
                            "adaptive: 921 bytes, largest message 913 bytes, recommended up to 116 bytes\n");
    EXPECT_EQ(Cli({"insert", "--no-password", path("photo.png"), path("o.png")}, std::string(2325, 'x')).rc, 0);
}

TEST_F(SteganoCli, ExtractReportsAbsenceAndBadInput)
{
    const CliRun none = Cli({"extract", path("photo.png")});
    EXPECT_EQ(none.rc, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, Said(path("photo.png"), kNothing));
    EXPECT_EQ(Cli({"extract", path("missing.png")}).rc, 1);
    EXPECT_EQ(Cli({"extract"}).rc, 2);
    EXPECT_EQ(Cli({"extract", "--state", path("a"), "--no-password", path("photo.png")}).rc, 2);
}

TEST_F(SteganoCli, CovertSavesTheRenderingOfTheChosenPlanes)
{
    const struct
    {
        std::vector<std::string> options;
        bool red, green, blue, colour;
    } cases[] = {
        {{}, true, true, true, true},
        {{"--grey"}, true, true, true, false},
        {{"--planes", "g", "--grey"}, false, true, false, false},
        {{"--planes", "BR"}, true, false, true, true},
        {{"--planes", ""}, false, false, false, true},
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string out = path("covert" + std::to_string(k++) + ".png");
        std::vector<std::string> args = {"covert"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {path("photo.png"), out});
        const CliRun r = Cli(args);
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(load(out), CovertImageOf(c.red, c.green, c.blue, c.colour, photo)) << out;
    }
    EXPECT_EQ(Cli({"covert", "--planes", "rx", path("photo.png"), path("bad.png")}).rc, 2);
    EXPECT_FALSE(fs::exists(path("bad.png")));
}

TEST_F(SteganoCli, ClearWipesTheCarrierBitsOnly)
{
    ASSERT_EQ(Cli({"insert", "--no-password", path("photo.png"), path("hidden.png")}, "secret").rc, 0);
    ASSERT_EQ(Cli({"clear", path("hidden.png"), path("zero.bmp")}).rc, 0);
    const Picture hidden = load(path("hidden.png"));
    const Picture zero = load(path("zero.bmp"));
    ASSERT_EQ(zero.PixelCount(), hidden.PixelCount());
    for (std::size_t k = 0; k < zero.PixelCount(); ++k)
        ASSERT_EQ(zero.Words()[k], hidden.Words()[k] & 0x00FEFEFEu);
    EXPECT_EQ(Cli({"extract", path("zero.bmp")}).rc, 1);

    ASSERT_EQ(Cli({"clear", "--random", path("hidden.png"), path("random.png")}).rc, 0);
    const Picture random = load(path("random.png"));
    int changed = 0;
    for (std::size_t k = 0; k < random.PixelCount(); ++k) {
        ASSERT_EQ(random.Words()[k] & 0x00FEFEFEu, hidden.Words()[k] & 0x00FEFEFEu);
        changed += random.Words()[k] != hidden.Words()[k];
    }
    // 2001 draws with replacement, each keeping the old value one time in eight.
    EXPECT_GT(changed, 1000);
    EXPECT_LT(changed, 2001);
}

TEST_F(SteganoCli, NoPasswordKeyFollowsTheWindowsSetting)
{
    // The tool reads the window's settings file; this test keeps its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(path("config")));
    QSettings settings(QStringLiteral("Velbrant"), QStringLiteral("Velbrant"));
    settings.setValue(QStringLiteral("Steganography/NoPasswordPhrase"), QStringLiteral("larks"));
    settings.sync();
    ASSERT_EQ(Cli({"insert", "--no-password", path("photo.png"), path("larks.png")}, "under the larks").rc, 0);
    EXPECT_EQ(Cli({"extract", path("larks.png")}).out, "under the larks");

    settings.remove(QStringLiteral("Steganography/NoPasswordPhrase"));
    settings.sync();
    const CliRun meadows = Cli({"extract", path("larks.png")});
    EXPECT_EQ(meadows.rc, 1);
    EXPECT_EQ(meadows.err, Said(path("larks.png"), kNothing));
}

} // namespace

TEST_F(SteganoCli, CapacityComesFromTheHeaderWithoutDecodingThePixels)
{
    const std::string png = path("photo.png");
    const std::string figures = "naive: 3333 bytes, largest message 3325 bytes\n"
                                "randomx: 2333 bytes, largest message 2325 bytes\n"
                                "adaptive: 921 bytes, largest message 913 bytes, recommended up to 116 bytes\n";
    EXPECT_EQ(Cli({"capacity", png}).out, figures);
    // A PNG's chunks are walked as the load walks them: one the load refuses as cut or damaged is refused here with
    // the load's words, a wrong CRC on a chunk the picture does not need included.
    const std::string whole = read(png);
    std::string badText = whole;
    const std::size_t idat = badText.find("IDAT") - 4;
    badText.insert(idat, std::string("\0\0\0\3tEXta\0b\0\0\0\0", 15)); // its CRC 0, not the right one
    const std::pair<const char*, std::string> damaged[] = {
        {"cut.png", whole.substr(0, whole.size() / 2)},
        {"text-crc.png", badText},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const std::string file = write(name, bytes);
        const std::string reason = "the file is truncated or damaged";
        EXPECT_EQ(LoadPicture(QString::fromStdString(file)).problem.kind, PictureProblemKind::Truncated);
        const CliRun refused = Cli({"capacity", file});
        EXPECT_EQ(refused.rc, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, Said(file, reason));
    }

    const std::string bmp = path("photo.bmp");
    ASSERT_TRUE(SavePicture(photo, QString::fromStdString(bmp), ImageFormat::Bmp).ok);
    EXPECT_EQ(Cli({"capacity", bmp}).out, figures);
}
