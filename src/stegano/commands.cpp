#include "stegano/commands.h"

#include "stegano/adaptive.h"
#include "stegano/frame.h"
#include "stegano/percentage.h"

#include "imaging/wordkernels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

const char* const kLoadFirst = "Please load an image first.";
const char* const kEmpty = "Message is empty. There is nothing to insert into an image.";
const char* const kNothingFound = "Image does not contain any message or a password is required.";

std::atomic<uint64_t> g_framesBegun{0};

// Random X clears the marks of its copy first and last: the copy is made without them.
constexpr uint32_t kWithoutMarks = 0x00FFFFFFu;

int32_t CapacityFor(int32_t width, int32_t height, SteganoMethod method)
{
    return static_cast<int32_t>(std::min<int64_t>(Capacity(width, height, method), INT32_MAX));
}

int32_t CapacityFor(const Picture& picture, SteganoMethod method)
{
    return CapacityFor(picture.Width(), picture.Height(), method);
}

std::string Share(int64_t part, int32_t capacity, char decimalSeparator)
{
    const float percentage = static_cast<float>(part) * 100.0f / static_cast<float>(capacity);
    return PercentageText(percentage, decimalSeparator);
}

// The figures tell the user how much to cut, or to choose the method that holds more.
std::string TooBig(int64_t n, const Picture& picture, SteganoMethod method)
{
    return "Message is too big to fit into an image: " + std::to_string(n) + " bytes, at most " +
           std::to_string(LargestMessage(picture.Width(), picture.Height(), method)) + " with " + MethodName(method) +
           ".";
}

} // namespace

namespace {

struct MethodNames
{
    SteganoMethod method;
    const char* key;
    const char* name;
};

constexpr MethodNames kMethodNames[] = {
    {SteganoMethod::Naive, "naive", "Naive"},
    {SteganoMethod::RandomX, "randomx", "Random X"},
    {SteganoMethod::Adaptive, "adaptive", "Adaptive"},
};

const MethodNames& NamesOf(SteganoMethod method)
{
    for (const MethodNames& names : kMethodNames)
        if (names.method == method)
            return names;
    return kMethodNames[std::size(kMethodNames) - 1];
}

} // namespace

const char* MethodName(SteganoMethod method)
{
    return NamesOf(method).name;
}

const char* MethodKey(SteganoMethod method)
{
    return NamesOf(method).key;
}

std::optional<SteganoMethod> MethodFromKey(std::string_view key)
{
    for (const MethodNames& names : kMethodNames)
        if (key == names.key)
            return names.method;
    return std::nullopt;
}

int64_t Capacity(int32_t width, int32_t height, SteganoMethod method)
{
    switch (method) {
    case SteganoMethod::Naive:
        return TNaiveStegano::CapacityFor(width, height);
    case SteganoMethod::RandomX:
        return TRandomXStegano::CapacityFor(width, height);
    case SteganoMethod::Adaptive:
        break;
    }
    return AdaptiveCapacity(width, height);
}

int64_t LargestMessage(int32_t width, int32_t height, SteganoMethod method)
{
    if (method == SteganoMethod::Adaptive)
        return AdaptiveLargestMessage(width, height);
    const int64_t largest = int64_t{CapacityFor(width, height, method)} - kInsertRoom - 1;
    return largest < 0 ? 0 : (largest > kLongestFrameMessage ? kLongestFrameMessage : largest);
}

std::string InsertRefusal(const Picture& picture, int64_t n, SteganoMethod method)
{
    if (picture.IsEmpty())
        return kLoadFirst;
    if (n == 0)
        return kEmpty;
    // Adaptive says how small the picture is instead.
    if (CapacityFor(picture, method) == 0 && method != SteganoMethod::Adaptive)
        return kLoadFirst;
    if (n > LargestMessage(picture.Width(), picture.Height(), method))
        return TooBig(n, picture, method);
    return {};
}

uint64_t InsertFramesBegun()
{
    return g_framesBegun.load(std::memory_order_relaxed);
}

namespace {

// own is picture itself when the caller gives it up: the message is then written into it instead of a copy.
InsertOutcome Insert(const Picture& picture, Picture* own, std::string_view message, int flag, SteganoMethod method,
                     const KeyMaterial& key, char decimalSeparator, std::mt19937* steps)
{
    InsertOutcome outcome;
    // The checks depend only on the size, so a refused message costs no copy.
    const auto n = static_cast<int64_t>(message.size());
    outcome.message = InsertRefusal(picture, n, method);
    if (!outcome.message.empty())
        return outcome;
    const int32_t cap = CapacityFor(picture, method);
    g_framesBegun.fetch_add(1, std::memory_order_relaxed);

    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    const auto flagBits = static_cast<uint32_t>(flag);
    const int64_t used = n + (method == SteganoMethod::Adaptive ? kAdaptiveCheckBytes : kFrameOverheadBytes);
    const std::string tooBig = TooBig(n, picture, method); // picture is gone once own is moved
    Picture copy;
    if (method == SteganoMethod::Naive) {
        if (own != nullptr)
            copy = std::move(*own);
        else
            copy = picture;
        if (!WriteNaiveFrame(copy, bytes, static_cast<int32_t>(n), flagBits, steps)) {
            outcome.message = tooBig;
            return outcome;
        }
    } else if (method == SteganoMethod::Adaptive) {
        if (own != nullptr)
            copy = std::move(*own);
        else
            copy = picture;
        if (!WriteAdaptiveFrame(copy, key, bytes, static_cast<int32_t>(n), flagBits)) {
            outcome.message = tooBig;
            return outcome;
        }
    } else {
        if (own != nullptr) {
            copy = std::move(*own);
            MaskWords(copy.Words().data(), copy.Words().data(), copy.PixelCount(), kWithoutMarks);
        } else {
            copy = MaskedCopy(picture, kWithoutMarks);
        }
        // Only a key whose generators cannot reach enough pixels runs out of draws.
        if (!WriteRandomXFrame(copy, key, bytes, static_cast<int32_t>(n), flagBits, steps)) {
            outcome.message = tooBig;
            return outcome;
        }
    }
    outcome.ok = true;
    outcome.picture = std::move(copy);
    outcome.message = "Message has been successfully inserted.\rMessage occupies " +
                      Share(used, cap, decimalSeparator) + "% of an image.";
    return outcome;
}

} // namespace

InsertOutcome InsertCommand(const Picture& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, char decimalSeparator, std::mt19937* steps)
{
    return Insert(picture, nullptr, message, flag, method, key, decimalSeparator, steps);
}

InsertOutcome InsertCommand(Picture&& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, char decimalSeparator, std::mt19937* steps)
{
    return Insert(picture, &picture, message, flag, method, key, decimalSeparator, steps);
}

namespace {

// The frame's bytes and flag as read, without the box.
ExtractAttempt ReadAttempt(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    ExtractAttempt attempt;
    uint32_t flag = 0;
    // Extraction discards its copy, so the frame is read from the picture itself.
    switch (method) {
    case SteganoMethod::Naive:
        attempt.text = ReadNaiveFrame(picture, flag);
        break;
    case SteganoMethod::RandomX:
        attempt.text = ReadRandomXFrame(picture, key, flag);
        break;
    case SteganoMethod::Adaptive:
        attempt.text = ReadAdaptiveFrame(picture, key, flag);
        break;
    }
    attempt.flag = static_cast<int>(flag);
    return attempt;
}

ExtractAttempt WithFoundBox(ExtractAttempt attempt, const Picture& picture, SteganoMethod method, char decimalSeparator)
{
    if (attempt.text.empty())
        return attempt;
    const int32_t cap = CapacityFor(picture, method);
    const int flag = attempt.flag;
    const char* word = flag == kPlainTextMessage ? "Plaintext" : (flag == kEncryptedMessage ? "Encrypted" : "");
    attempt.foundMessage = std::string("Secret message has been found.\r") + word + " message is " +
                           std::to_string(attempt.text.size()) + " bytes long.\rMessage occupies " +
                           Share(static_cast<int64_t>(attempt.text.size()), cap, decimalSeparator) + "% of an image.";
    return attempt;
}

} // namespace

ExtractAttempt ExtractWithMethod(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                 char decimalSeparator)
{
    return WithFoundBox(ReadAttempt(picture, method, key), picture, method, decimalSeparator);
}

ExtractAttempt ExtractMemo::Attempt(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                    char decimalSeparator)
{
    const KeyMaterial& keyed = method == SteganoMethod::Naive ? KeyMaterial{} : key;
    if (picture.Words().data() != m_words || picture.Width() != m_width || picture.Height() != m_height) {
        m_entries.clear();
        m_words = picture.Words().data();
        m_width = picture.Width();
        m_height = picture.Height();
    }
    for (const Entry& entry : m_entries) {
        if (entry.method == method && entry.key == keyed)
            return WithFoundBox(entry.attempt, picture, method, decimalSeparator);
    }
    ++m_reads;
    m_entries.push_back({method, keyed, ReadAttempt(picture, method, keyed)});
    return WithFoundBox(m_entries.back().attempt, picture, method, decimalSeparator);
}

void ExtractMemo::Forget(const std::function<void(void*, std::size_t)>& wipe)
{
    for (Entry& entry : m_entries) {
        wipe(entry.key.data(), entry.key.size());
        wipe(entry.attempt.text.data(), entry.attempt.text.size());
    }
    m_entries.clear();
    m_words = nullptr;
    m_width = 0;
    m_height = 0;
}

ExtractOutcome RunExtract(const Picture& picture, const KeyMaterial& randomXKey, bool quiet, char decimalSeparator,
                          ExtractMemo* memo)
{
    return RunExtract(
        picture, [&randomXKey] { return randomXKey; }, quiet, decimalSeparator, memo);
}

ExtractOutcome RunExtract(const Picture& picture, const std::function<KeyMaterial()>& randomXKey, bool quiet,
                          char decimalSeparator, ExtractMemo* memo)
{
    const auto attempt = [&](SteganoMethod method, const KeyMaterial& key) {
        return memo != nullptr ? memo->Attempt(picture, method, key, decimalSeparator)
                               : ExtractWithMethod(picture, method, key, decimalSeparator);
    };
    ExtractOutcome outcome;
    if (picture.IsEmpty()) {
        if (!quiet)
            outcome.messages.push_back(kLoadFirst);
        return outcome;
    }
    ExtractAttempt found = attempt(SteganoMethod::Naive, KeyMaterial{});
    if (found.text.empty()) {
        const KeyMaterial key = randomXKey();
        found = attempt(SteganoMethod::RandomX, key);
        outcome.method = SteganoMethod::RandomX;
        if (found.text.empty()) {
            found = attempt(SteganoMethod::Adaptive, key);
            outcome.method = SteganoMethod::Adaptive;
        }
    }
    outcome.flag = found.flag;
    if (found.text.empty()) {
        if (!quiet)
            outcome.messages.push_back(kNothingFound);
        return outcome;
    }
    outcome.found = true;
    outcome.text = std::move(found.text);
    outcome.messages.push_back(std::move(found.foundMessage));
    return outcome;
}

int64_t RecommendedMessage(int32_t width, int32_t height)
{
    // On the detector bench both trained detectors stay at an error of 0.35 or more up to 5 per cent of Random X's
    // largest message, and fall below it at 10 (bench/README.md).
    return std::min(LargestMessage(width, height, SteganoMethod::RandomX) / 20,
                    LargestMessage(width, height, SteganoMethod::Adaptive));
}

std::string AboveRecommended(int32_t width, int32_t height, int64_t n, SteganoMethod method)
{
    // A message Insert refuses gets its refusal instead.
    if (method != SteganoMethod::Adaptive || n <= RecommendedMessage(width, height) ||
        n > LargestMessage(width, height, method))
        return {};
    return "The message is longer than the " + std::to_string(RecommendedMessage(width, height)) +
           " bytes recommended for Adaptive in this picture: a trained detector could find it.";
}

CapacityReport DescribeCapacity(int32_t width, int32_t height, int64_t n, SteganoMethod method, char decimalSeparator)
{
    CapacityReport report;
    const std::string bytes = std::to_string(n) + (n == 1 ? " byte" : " bytes");
    if (width <= 0 || height <= 0) {
        report.text = "No picture loaded\nMessage: " + bytes;
        return report;
    }
    const int64_t largest = LargestMessage(width, height, method);
    report.text = "Picture: " + std::to_string(width) + " x " + std::to_string(height) + " pixels\nNaive holds up to " +
                  std::to_string(LargestMessage(width, height, SteganoMethod::Naive)) + " bytes, Random X up to " +
                  std::to_string(LargestMessage(width, height, SteganoMethod::RandomX)) + "\nAdaptive holds up to " +
                  std::to_string(LargestMessage(width, height, SteganoMethod::Adaptive)) +
                  " bytes, recommended up to " + std::to_string(RecommendedMessage(width, height)) +
                  "\nMessage: " + bytes;
    if (n > largest) {
        report.fits = false;
        report.text +=
            ", too big for " + std::string(MethodName(method)) + " (at most " + std::to_string(largest) + ")";
    } else if (n > 0) {
        // The share the Insert box will report: the frame's length and checksum count.
        report.text += ", " + Share(n + kFrameOverheadBytes, CapacityFor(width, height, method), decimalSeparator) +
                       "% of " + MethodName(method);
    }
    return report;
}

std::string ReadBackProblem(const Picture& readBack, SteganoMethod method, const KeyMaterial& key,
                            std::string_view text, int flag)
{
    const ExtractAttempt attempt = ExtractWithMethod(readBack, method, key, '.');
    if (attempt.text.empty())
        return "no message is found in it";
    if (attempt.text != text || attempt.flag != flag)
        return "it gives back another message";
    return {};
}
