// The tool on PNG files of the kinds that once reached Qt's reader: the message goes in and comes back, and every
// pixel of what insert saved is the file's own colour but for its lowest bits.

#include "cli/clitest.h"
#include "imageio/imageio.h"
#include "support/libpngfiles.h"
#include "support/pictureproblem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends PNG files of four layouts through insert and extract, then checks that the message returns
// and that the saved colours match the source. The layouts share one loop and the same file names,
// so from the second pass on insert needs --force to replace out.png.
class PngKindsCli : public TempFolderTest
{
protected:
    PngKindsCli() : TempFolderTest("velbrant-pngkinds-cli") {}
};

} // namespace

TEST_F(PngKindsCli, InsertAndExtractKeepTheColoursOfEveryKind)
{
    using libpngfiles::Shape;
    using libpngfiles::Transparency;
    const Shape shapes[] = {
        {PNG_COLOR_TYPE_RGB, 16, false, Transparency::Present, 33, 17, 21},
        {PNG_COLOR_TYPE_RGB, 16, true, Transparency::Present, 33, 17, 22},
        {PNG_COLOR_TYPE_GRAY, 8, false, Transparency::Present, 33, 17, 23},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, Transparency::None, 33, 17, 24},
    };
    const std::string message = "from a colour-keyed picture";
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(libpngfiles::Describe(shape));
        const libpngfiles::Bytes bytes = libpngfiles::Write(shape);
        const std::string in = write("in.png", std::string(bytes.begin(), bytes.end()));
        const std::string out = path("out.png");
        const CliRun inserted = Cli(
            {"insert", "--no-password", "--method", "naive", "--force", "--message", write("m.txt", message), in, out});
        // This must stop the test: after a failed insert, out.png could still be the previous
        // layout's picture, and the checks below would judge that one.
        ASSERT_EQ(inserted.rc, 0) << inserted.err;
        const CliRun extracted = Cli({"extract", out});
        EXPECT_EQ(extracted.rc, 0) << extracted.err;
        EXPECT_EQ(extracted.out, message);

        const LoadResult saved = LoadPicture(QString::fromStdString(out));
        ASSERT_TRUE(saved.ok) << Described(saved.problem);
        const std::vector<uint32_t> expected = libpngfiles::ReadWords(bytes);
        ASSERT_EQ(saved.picture.Words().size(), expected.size());
        std::size_t wrong = 0;
        // The mask ignores the lowest bit of each colour byte and the whole top byte: 0x405060
        // against 0x415160 counts as equal, 0x405060 against 0x425060 as wrong. Counting gives one
        // failure line instead of one per pixel.
        for (std::size_t i = 0; i < expected.size(); ++i)
            wrong += ((saved.picture.Words()[i] ^ expected[i]) & 0xFEFEFEu) != 0 ? 1 : 0;
        EXPECT_EQ(wrong, 0u) << "of " << expected.size() << " pixels";
    }
}
