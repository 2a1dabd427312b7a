/*
 * Checks the cipher table against a fixed list of keys, captions and concrete types, then the
 * lookup by name and the sentence that lists the keys. Entries are compared by position and the
 * sentence follows the same order, so reordering the table breaks both tests.
 */
#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/ciphertable.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

TEST(CipherTable, EachEntryMakesItsOwnCipherAndTestsIt)
{
    const struct
    {
        const char* key;
        const char* caption;
        const std::type_info& type;
    } expected[] = {
        {"rijndael", "Rijndael", typeid(TVC_rijndael)},
        {"twofish", "Twofish", typeid(TVC_twofish)},
        {"serpent", "Serpent", typeid(TVC_serpent)},
    };
    // Must stop the test on a mismatch, since the loop indexes the table by the expected count.
    ASSERT_EQ(Ciphers().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const CipherEntry& entry = Ciphers()[i];
        SCOPED_TRACE(entry.key);
        EXPECT_STREQ(entry.key, expected[i].key);
        EXPECT_STREQ(entry.caption, expected[i].caption);
        const auto cipher = entry.make();
        ASSERT_TRUE(cipher);
        EXPECT_EQ(typeid(*cipher), expected[i].type);
        EXPECT_TRUE(entry.selfTest());
    }
}

TEST(CipherTable, NamesAreFoundInAnyCaseAndNothingElse)
{
    for (const char* name : {"rijndael", "RIJNDAEL", "Twofish", "serPENT"})
        EXPECT_NE(FindCipher(name), nullptr) << name;
    // Near misses: one letter short, one too many, or trailing white space, so names are neither
    // completed nor trimmed.
    for (const char* name : {"", "aes", "rijndae", "rijndaell", "twofish ", "serpent\n"})
        EXPECT_EQ(FindCipher(name), nullptr) << name;
    EXPECT_STREQ(FindCipher("Twofish")->key, "twofish");
    EXPECT_EQ(CipherKeysText(), "rijndael, twofish or serpent");
    EXPECT_EQ(CipherKeysText(" (default)"), "rijndael (default), twofish or serpent");
}

} // namespace
