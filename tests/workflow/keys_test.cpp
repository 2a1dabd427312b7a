// The key material of a method and the keys an old message is looked for under.
#include "support/tempfolder.h"
#include "workflow/keys.h"

#include "crypto/VCsha512.h"
#include "password/password.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

class KeysTest : public TempFolderTest
{
protected:
    KeysTest() : TempFolderTest("velbrant-keys") {}
};

TEST_F(KeysTest, TheDiaryIsAskedOnlyWithUsePassword)
{
    QSettings settings(QString::fromStdString(path("settings.ini")), QSettings::IniFormat);
    KeyMaterial diary{};
    diary[5] = 1;
    int asked = 0;
    const auto digest = [&] {
        ++asked;
        return diary;
    };
    EXPECT_EQ(SteganoKey(true, digest, settings), diary);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(SteganoKey(false, digest, settings), CalculateDigest(kDefaultNoPasswordPhrase));
    EXPECT_EQ(asked, 1);
    settings.setValue(QString::fromLatin1(kNoPasswordPhraseKey), QStringLiteral("hedgerows"));
    EXPECT_EQ(SteganoKey(false, digest, settings), CalculateDigest("hedgerows"));
    EXPECT_EQ(NoPasswordKey(settings), CalculateDigest("hedgerows"));
}

TEST(OtherKnownKeys, TheNoPasswordKeyAlwaysAndTheDiaryOnlyWhenItIsNotTheInserts)
{
    KeyMaterial none{};
    none[0] = 1;
    KeyMaterial diary{};
    diary[0] = 2;
    struct Case
    {
        bool usePassword;
        std::optional<KeyMaterial> diary;
        std::vector<KeyMaterial> keys;
    };
    const Case cases[] = {
        {true, diary, {none}},
        {true, std::nullopt, {none}},
        {false, diary, {none, diary}},
        {false, std::nullopt, {none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "use password " << c.usePassword << ", diary " << c.diary.has_value());
        EXPECT_EQ(OtherKnownKeys(c.usePassword, none, c.diary), c.keys);
    }
}

} // namespace
