// The checked save: a file that does not give the picture back never takes the name, and its fate says whether an
// inserted message was lost; the in-memory PNG is checked for the message before it goes out.
#include "support/corruptingdisk.h"
#include "support/noisepicture.h"
#include "support/tempfolder.h"
#include "workflow/checkedsave.h"

#include "imageio/load.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

class CheckedSaveTest : public TempFolderTest
{
protected:
    CheckedSaveTest() : TempFolderTest("velbrant-checkedsave") {}

    static PictureSaver To(const std::string& file, ExistingFile existing = ExistingFile::Replace)
    {
        return [file, existing](const Picture& picture) {
            return SavePicture(picture, QString::fromStdString(file), ImageFormat::Png, existing);
        };
    }
};

TEST_F(CheckedSaveTest, EachFateLeavesTheNameAsItWasUnlessSaved)
{
    const Picture picture = NoisePicture(50, 40, 3);
    const std::string before = "what the user had";
    struct Case
    {
        const char* name;
        bool corrupt;
        bool holdsMessage;
        ExistingFile existing;
        SaveFate fate;
        bool existed = true;
    };
    const Case cases[] = {
        {"saved", false, true, ExistingFile::Replace, SaveFate::Saved},
        {"saved under a free name", false, true, ExistingFile::Keep, SaveFate::Saved, false},
        {"name taken", false, true, ExistingFile::Keep, SaveFate::NameTaken},
        {"message lost", true, true, ExistingFile::Replace, SaveFate::MessageLost},
        {"message lost, no file before", true, true, ExistingFile::Keep, SaveFate::MessageLost, false},
        {"picture not given back, no message", true, false, ExistingFile::Replace, SaveFate::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("out.png");
        std::filesystem::remove(file);
        if (c.existed)
            write("out.png", before);
        CheckedSave checked;
        {
            std::optional<CorruptingDisk> disk;
            if (c.corrupt)
                disk.emplace(dir.string());
            checked = SaveChecked(picture, c.holdsMessage, To(file, c.existing));
        }
        EXPECT_EQ(checked.fate, c.fate);
        EXPECT_EQ(checked.saved.ok, c.fate == SaveFate::Saved);
        if (c.fate == SaveFate::Saved) {
            const LoadResult loaded = LoadPicture(QString::fromStdString(file));
            ASSERT_TRUE(loaded.ok);
            EXPECT_TRUE(std::equal(picture.Words().begin(), picture.Words().end(), loaded.picture.Words().begin()));
        } else if (c.existed) {
            EXPECT_EQ(read(file), before);
        }
        EXPECT_EQ(checked.saved.problem.isNone(), c.fate == SaveFate::Saved);
        EXPECT_EQ(checked.saved.readBack.isNone(), !c.corrupt);
        // Nothing but the one name, where it is the user's or the save's, is left in the folder: no save file stays
        // behind, and a failed save makes no file.
        const bool named = c.existed || c.fate == SaveFate::Saved;
        EXPECT_EQ(std::filesystem::exists(file), named);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
                  named ? 1 : 0);
    }
}

TEST(EncodeCheckedPng, GivesTheBytesOnlyWhenTheyGiveTheMessageBack)
{
    const Picture photo = NoisePicture(60, 60, 8);
    KeyMaterial key{};
    key[0] = 7;
    const InsertedMessage inserted{"under the key", kPlainTextMessage, SteganoMethod::RandomX, key};
    const InsertOutcome outcome = InsertCommand(photo, inserted.text, inserted.flag, inserted.method, key);
    ASSERT_TRUE(outcome.ok);

    InsertedMessage otherKey = inserted;
    otherKey.key[0] = 8;
    InsertedMessage otherText = inserted;
    otherText.text = "under the kez";
    InsertedMessage otherFlag = inserted;
    otherFlag.flag = kEncryptedMessage;
    struct Case
    {
        const char* name;
        const InsertedMessage* record;
        bool ok;
        ReadBackProblem problem;
    };
    const Case cases[] = {
        {"the message", &inserted, true, ReadBackProblem::None},
        {"another key", &otherKey, false, ReadBackProblem::NoMessage},
        {"another text", &otherText, false, ReadBackProblem::AnotherMessage},
        {"another flag", &otherFlag, false, ReadBackProblem::AnotherMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture given = outcome.picture;
        const CheckedPng png = EncodeCheckedPng(std::move(given), *c.record, QStringLiteral("standard output.png"));
        EXPECT_EQ(png.ok, c.ok);
        EXPECT_TRUE(png.writeError.isNone());
        EXPECT_TRUE(png.unreadable.isNone());
        EXPECT_EQ(png.problem, c.problem);
        const LoadResult loaded = LoadPictureFromBytes(png.png, QStringLiteral("x.png"));
        ASSERT_TRUE(loaded.ok);
        EXPECT_TRUE(
            std::equal(outcome.picture.Words().begin(), outcome.picture.Words().end(), loaded.picture.Words().begin()));
    }
}

TEST(EncodeCheckedPng, APictureTheWriterRefusesGivesItsReason)
{
    const CheckedPng png = EncodeCheckedPng(Picture(), InsertedMessage{}, QStringLiteral("standard output.png"));
    EXPECT_FALSE(png.ok);
    EXPECT_EQ(png.writeError.kind, PictureProblemKind::NoPicture);
    EXPECT_TRUE(png.png.isEmpty());
}

} // namespace
