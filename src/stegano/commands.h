#pragma once

#include "imaging/picture.h"
#include "stegano/stegano.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

enum class SteganoMethod { Naive = 0, RandomX = 1, Adaptive = 2 };

/**
 * What the bytes of a frame are, as its flag says: the open text, or the bytes behind printable cipher text. A
 * frame read may carry 2 or 3 as well, which no page takes; flags stay ints where they are read.
 */
enum HiddenMessageKind : int { kPlainTextMessage = 0, kEncryptedMessage = 1 };

/** "naive", "randomx" or "adaptive": the tool's --method value and the JSON's "method". */
const char* MethodKey(SteganoMethod method);

/** The method whose key is the text, or nothing. */
std::optional<SteganoMethod> MethodFromKey(std::string_view key);

/** How much of what the carrier bits hold for a method a message takes, as Insert and Extract report it. */
struct CarrierShare
{
    int64_t bytes = 0;    ///< what Insert counts: the message with its frame; what Extract counts: the message
    int64_t capacity = 0; ///< what the carrier bits hold for the method
    /** bytes x 100 / capacity in single precision, for PercentageText: every front end shows the same digits. */
    float Percentage() const;

    friend bool operator==(const CarrierShare&, const CarrierShare&) = default;
};

/** Why Insert refuses a message before it writes anything. */
struct InsertRefusal
{
    enum class Kind {
        None,
        NoPicture,    ///< no picture, or one whose carrier bits hold nothing for Naive or Random X
        EmptyMessage, ///< a picture but no message
        TooBig,       ///< more than the method admits: bytes against largest
        NotCarried,   ///< Adaptive found no way to write this message into this picture that reads back
    };
    Kind kind = Kind::None;
    int64_t bytes = 0;   ///< TooBig: the message's length
    int64_t largest = 0; ///< TooBig: the longest message the method admits in this picture
    SteganoMethod method = SteganoMethod::Naive;

    bool Refused() const { return kind != Kind::None; }

    friend bool operator==(const InsertRefusal&, const InsertRefusal&) = default;
};

struct InsertOutcome
{
    bool ok = false;
    Picture picture;       ///< the picture with the message, when ok
    InsertRefusal refusal; ///< why not, when ok is false
    CarrierShare share;    ///< what the frame takes, when ok
};

/**
 * Why Insert would refuse a message of n bytes before writing anything; Kind::None when it goes ahead. These checks
 * depend only on the picture's size.
 */
InsertRefusal InsertRefusalFor(const Picture& picture, int64_t n, SteganoMethod method);

/** How many frames Insert has begun to write in this process: what a caller did before it can be told apart. */
uint64_t InsertFramesBegun();

/**
 * Hides message with flag (0 plain text, 1 encrypted) in a copy of picture. Checks in the order
 * the user sees them; a refusal returns no picture. With steps, samples are changed by +1 or -1
 * drawn from it (TStegano::HideBySteps): the same carrier bits as without.
 */
InsertOutcome InsertCommand(const Picture& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, std::mt19937* steps = nullptr);

/**
 * As above, written into picture itself instead of a copy, so that no second picture is held: for a caller that
 * gives the picture up. A refusal before anything is written leaves it as it was; a Random X key that runs out of
 * draws leaves it part written and without its marks.
 */
InsertOutcome InsertCommand(Picture&& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, std::mt19937* steps = nullptr);

struct ExtractAttempt
{
    std::string text; ///< the message bytes, "" when nothing was found
    int flag = 0;
    CarrierShare share; ///< what the message takes of the method's carrier bits, when found
};

/** One extraction attempt with one method; picture is never changed. */
ExtractAttempt ExtractWithMethod(const Picture& picture, SteganoMethod method, const KeyMaterial& key);

/**
 * The extraction attempts made on one picture, Naive once and Random X and Adaptive once a key, so that a later look at
 * the same picture reads no frame again. Its owner calls Forget whenever the picture changes; a picture of other words
 * or another size is taken as a change as well.
 */
class ExtractMemo
{
public:
    /** ExtractWithMethod, or what it gave the first time for method and (Random X, Adaptive) key. */
    ExtractAttempt Attempt(const Picture& picture, SteganoMethod method, const KeyMaterial& key);
    /** Drops every attempt, handing the keys and texts to wipe first. */
    void Forget(const std::function<void(void*, std::size_t)>& wipe);
    /** Frames read so far, not given from memory. */
    int Reads() const { return m_reads; }

private:
    struct Entry
    {
        SteganoMethod method;
        KeyMaterial key;
        ExtractAttempt attempt;
    };
    std::vector<Entry> m_entries;
    const uint32_t* m_words = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_reads = 0;
};

struct ExtractOutcome
{
    bool noPicture = false; ///< there was no picture to look in
    bool found = false;
    std::string text;
    int flag = 0;                                ///< as read: 2 and 3 are no kind a page takes
    SteganoMethod method = SteganoMethod::Naive; ///< the method that found the message
    CarrierShare share;                          ///< what the message takes, when found
};

/** Naive first, then Random X and Adaptive under randomXKey; memo as ExtractMemo says. */
ExtractOutcome RunExtract(const Picture& picture, const KeyMaterial& randomXKey, ExtractMemo* memo = nullptr);

/**
 * As above, asking randomXKey for the key only when the Random X attempt is made: once, after Naive found nothing;
 * Adaptive uses the same key.
 */
ExtractOutcome RunExtract(const Picture& picture, const std::function<KeyMaterial()>& randomXKey,
                          ExtractMemo* memo = nullptr);

/** How many bytes the carrier bits of a picture of this size hold for the method. */
int64_t Capacity(int32_t width, int32_t height, SteganoMethod method);

/** The largest message, in bytes, that Insert admits into a picture of this size. */
int64_t LargestMessage(int32_t width, int32_t height, SteganoMethod method);

/**
 * The Adaptive message length, in bytes, up to which Insert calls the message hard to detect in a picture of this
 * size: a twentieth of what Random X holds, at most what Adaptive holds.
 */
int64_t RecommendedMessage(int32_t width, int32_t height);

/**
 * RecommendedMessage when Insert is about to hide n bytes with Adaptive and they are more: a warning before it hides.
 * Nothing for any other method or length, and for a message Insert refuses.
 */
std::optional<int64_t> AboveRecommended(int32_t width, int32_t height, int64_t n, SteganoMethod method);

/**
 * What the Method page shows before Insert: the picture's size, the largest message of each method, Adaptive's
 * recommended length, and the message's n bytes with the share Insert would report for method.
 */
struct CapacityReport
{
    bool picture = false; ///< false: no picture, and none of the figures below but n
    int32_t width = 0;
    int32_t height = 0;
    int64_t naive = 0; ///< the largest message of each method
    int64_t randomX = 0;
    int64_t adaptive = 0;
    int64_t recommended = 0; ///< Adaptive's recommended length
    int64_t n = 0;
    SteganoMethod method = SteganoMethod::Naive;
    int64_t largest = 0; ///< the largest message of method
    bool fits = true;    ///< false when Insert would refuse the message as too big
    CarrierShare share;  ///< for a message that fits: the frame's share, as Insert will report it
};

CapacityReport DescribeCapacity(int32_t width, int32_t height, int64_t n, SteganoMethod method);

/** Whether a saved picture, read from disk, gives the inserted message back. */
enum class ReadBackProblem {
    None,
    NoMessage,      ///< nothing is found under the method and key
    AnotherMessage, ///< other bytes, or another flag
};

ReadBackProblem MessageReadBack(const Picture& readBack, SteganoMethod method, const KeyMaterial& key,
                                std::string_view text, int flag);
