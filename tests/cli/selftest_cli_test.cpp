#include "cli/command.h"
#include "clitest.h"
#include "crypto/VCsha512.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

const char kAbc[] = "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f\n";
const char kEmpty[] = "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
                      "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e\n";

TEST(SelftestCli, PrintsOneOkLineForEachAlgorithm)
{
    const CliRun r = Cli({"selftest"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "SHA512: ok\nRijndael: ok\nTwofish: ok\nSerpent: ok\n");
    EXPECT_EQ(r.err, "");

    const CliRun extra = Cli({"selftest", "now"});
    EXPECT_EQ(extra.rc, 2);
    EXPECT_EQ(extra.out, "");
    EXPECT_TRUE(OneLine(extra.err)) << extra.err;
}

TEST(DigestCli, HashesStandardInputAndFiles)
{
    EXPECT_EQ(Cli({"digest"}, "abc").out, kAbc);
    EXPECT_EQ(Cli({"digest", "-"}, "abc").out, kAbc);
    EXPECT_EQ(Cli({"digest"}, "").out, kEmpty);

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "velbrant-digest-test.bin";
    const std::string bytes("a\0b\r\n\xFF", 6);
    std::ofstream(file, std::ios::binary) << bytes;
    const CliRun r = Cli({"digest", file.string()});
    std::filesystem::remove(file);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    std::string expected;
    for (const uint8_t b : CalculateDigest(bytes)) {
        static const char hex[] = "0123456789abcdef";
        expected += hex[b >> 4];
        expected += hex[b & 15];
    }
    EXPECT_EQ(r.out, expected + "\n");
}

TEST(DigestCli, FailuresSayWhyInOneLine)
{
    const CliRun missing = Cli({"digest", "/nonexistent/velbrant/file"});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(OneLine(missing.err)) << missing.err;
    EXPECT_NE(missing.err.find("/nonexistent/velbrant/file"), std::string::npos);

    const CliRun folder = Cli({"digest", std::filesystem::temp_directory_path().string()});
    EXPECT_EQ(folder.rc, 1);
    EXPECT_TRUE(OneLine(folder.err)) << folder.err;

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"digest", "--hex"}, {"digest", "a", "b"}}) {
        const CliRun bad = Cli(args);
        EXPECT_EQ(bad.rc, 2) << args[1];
        EXPECT_EQ(bad.out, "");
        EXPECT_TRUE(OneLine(bad.err)) << bad.err;
    }
}

} // namespace
