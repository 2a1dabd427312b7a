// Hidden-message frames in pictures of up to 64 x 64 pixels: the Naive and Random X extractions, through the
// commands and the engines, against a reader written from the frame format; the Adaptive extraction, which must
// leave the picture as it is and find nothing longer than it admits; and whatever Insert writes must be found again.
//
// Input: width, height, options (bit 0 Random X, bit 1 the flag, bit 2 Adaptive), message length m, 64 bytes of
// key material, m message bytes, then the pixel words (4 bytes each, little-endian; 0 once the input runs out).

#include "fuzzcommon.h"
#include "stegano/commands.h"
#include "support/framereference.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr std::size_t kHeader = 4 + 64;

int32_t CapacityOf(const Picture& picture, SteganoMethod method)
{
    return method == SteganoMethod::Naive ? TNaiveStegano::CapacityFor(picture.Width(), picture.Height())
                                          : TRandomXStegano::CapacityFor(picture.Width(), picture.Height());
}

void CheckAdaptiveExtract(const Picture& picture, const KeyMaterial& key)
{
    const Picture before = picture;
    const ExtractAttempt attempt = ExtractWithMethod(picture, SteganoMethod::Adaptive, key);
    FUZZ_CHECK(picture == before);
    FUZZ_CHECK(attempt.share.bytes == static_cast<int64_t>(attempt.text.size()));
    FUZZ_CHECK(static_cast<int64_t>(attempt.text.size()) <=
               LargestMessage(picture.Width(), picture.Height(), SteganoMethod::Adaptive));
}

// Adaptive steps a sample by one, never past 0 or 255; the other methods change only the lowest bits.
bool ChangedAsTheMethodMay(uint32_t before, uint32_t after, SteganoMethod method)
{
    if (method != SteganoMethod::Adaptive)
        return ((after ^ before) & 0x00FEFEFEu) == 0;
    if ((after >> 24) != (before >> 24))
        return false;
    for (int shift : {16, 8, 0}) {
        const int d = static_cast<int>((after >> shift) & 0xFFu) - static_cast<int>((before >> shift) & 0xFFu);
        if (d < -1 || d > 1)
            return false;
    }
    return true;
}

void CheckExtract(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    const Picture before = picture;
    const ExtractAttempt attempt = ExtractWithMethod(picture, method, key);
    FUZZ_CHECK(picture == before);
    const ExtractAttempt engine = framereference::EngineExtract(picture, method, key);
    const framereference::Found reference = framereference::FindMessage(picture, method, key);
    FUZZ_CHECK(attempt.text == reference.text);
    FUZZ_CHECK(engine.text == reference.text);
    FUZZ_CHECK(attempt.flag == static_cast<int>(reference.flag));
    FUZZ_CHECK(engine.flag == static_cast<int>(reference.flag));
    FUZZ_CHECK(attempt.share.bytes == static_cast<int64_t>(attempt.text.size()));
    if (!attempt.text.empty())
        FUZZ_CHECK(static_cast<int64_t>(attempt.text.size()) <= CapacityOf(picture, method));
}

void CheckInsert(const Picture& picture, std::string_view message, int flag, SteganoMethod method,
                 const KeyMaterial& key)
{
    const Picture before = picture;
    const InsertOutcome inserted = InsertCommand(picture, message, flag, method, key);
    FUZZ_CHECK(picture == before);
    if (!inserted.ok) {
        FUZZ_CHECK(inserted.picture.IsEmpty());
        const InsertRefusal& refusal = inserted.refusal;
        FUZZ_CHECK(refusal.Refused() && refusal.method == method);
        FUZZ_CHECK(refusal.kind != InsertRefusal::Kind::EmptyMessage || message.empty());
        FUZZ_CHECK(refusal.kind != InsertRefusal::Kind::TooBig ||
                   (refusal.bytes == static_cast<int64_t>(message.size()) &&
                    refusal.largest == LargestMessage(picture.Width(), picture.Height(), method)));
        return;
    }
    FUZZ_CHECK(inserted.picture.Width() == picture.Width() && inserted.picture.Height() == picture.Height());
    for (std::size_t i = 0; i < picture.PixelCount(); ++i)
        FUZZ_CHECK(ChangedAsTheMethodMay(picture.Words()[i], inserted.picture.Words()[i], method));
    const ExtractAttempt found = ExtractWithMethod(inserted.picture, method, key);
    FUZZ_CHECK(found.text == message);
    FUZZ_CHECK(found.flag == flag);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < kHeader)
        return -1;
    const int32_t width = 1 + data[0] % 64;
    const int32_t height = 1 + data[1] % 64;
    const SteganoMethod insertMethod = (data[2] & 4) != 0   ? SteganoMethod::Adaptive
                                       : (data[2] & 1) != 0 ? SteganoMethod::RandomX
                                                            : SteganoMethod::Naive;
    const int flag = (data[2] >> 1) & 1;
    KeyMaterial key{};
    std::copy(data + 4, data + kHeader, key.begin());
    const std::size_t messageLength = std::min<std::size_t>(data[3], size - kHeader);
    const std::string_view message(reinterpret_cast<const char*>(data + kHeader), messageLength);

    Picture picture(width, height);
    const uint8_t* words = data + kHeader + messageLength;
    const std::size_t available = (size - kHeader - messageLength) / 4;
    for (std::size_t i = 0; i < std::min(available, picture.PixelCount()); ++i)
        picture.Words()[i] = uint32_t{words[4 * i]} | uint32_t{words[4 * i + 1]} << 8 |
                             uint32_t{words[4 * i + 2]} << 16 | uint32_t{words[4 * i + 3]} << 24;

    CheckExtract(picture, SteganoMethod::Naive, key);
    CheckExtract(picture, SteganoMethod::RandomX, key);
    CheckAdaptiveExtract(picture, key);
    CheckInsert(picture, message, flag, insertMethod, key);
    return 0;
}
