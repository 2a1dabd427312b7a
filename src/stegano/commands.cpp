#include "stegano/commands.h"

#include "stegano/adaptive.h"
#include "stegano/frame.h"

#include "imaging/wordkernels.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace {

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

// The figures tell the user how much to cut, or to choose the method that holds more.
InsertRefusal TooBig(int64_t n, const Picture& picture, SteganoMethod method)
{
    return {InsertRefusal::Kind::TooBig, n, LargestMessage(picture.Width(), picture.Height(), method), method};
}

InsertRefusal Refusal(InsertRefusal::Kind kind, SteganoMethod method)
{
    return {kind, 0, 0, method};
}

} // namespace

namespace {

struct MethodKeys
{
    SteganoMethod method;
    const char* key;
};

constexpr MethodKeys kMethodKeys[] = {
    {SteganoMethod::Naive, "naive"},
    {SteganoMethod::RandomX, "randomx"},
    {SteganoMethod::Adaptive, "adaptive"},
};

} // namespace

const char* MethodKey(SteganoMethod method)
{
    for (const MethodKeys& keys : kMethodKeys)
        if (keys.method == method)
            return keys.key;
    return kMethodKeys[std::size(kMethodKeys) - 1].key;
}

std::optional<SteganoMethod> MethodFromKey(std::string_view key)
{
    for (const MethodKeys& keys : kMethodKeys)
        if (key == keys.key)
            return keys.method;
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

float CarrierShare::Percentage() const
{
    return static_cast<float>(bytes) * 100.0f / static_cast<float>(capacity);
}

int64_t LargestMessage(int32_t width, int32_t height, SteganoMethod method)
{
    if (method == SteganoMethod::Adaptive)
        return AdaptiveLargestMessage(width, height);
    const int64_t largest = int64_t{CapacityFor(width, height, method)} - kInsertRoom - 1;
    return largest < 0 ? 0 : (largest > kLongestFrameMessage ? kLongestFrameMessage : largest);
}

InsertRefusal InsertRefusalFor(const Picture& picture, int64_t n, SteganoMethod method)
{
    if (picture.IsEmpty())
        return Refusal(InsertRefusal::Kind::NoPicture, method);
    if (n == 0)
        return Refusal(InsertRefusal::Kind::EmptyMessage, method);
    // Adaptive says how small the picture is instead.
    if (CapacityFor(picture, method) == 0 && method != SteganoMethod::Adaptive)
        return Refusal(InsertRefusal::Kind::NoPicture, method);
    if (n > LargestMessage(picture.Width(), picture.Height(), method))
        return TooBig(n, picture, method);
    return Refusal(InsertRefusal::Kind::None, method);
}

uint64_t InsertFramesBegun()
{
    return g_framesBegun.load(std::memory_order_relaxed);
}

namespace {

// own is picture itself when the caller gives it up: the message is then written into it instead of a copy.
InsertOutcome Insert(const Picture& picture, Picture* own, std::string_view message, int flag, SteganoMethod method,
                     const KeyMaterial& key, std::mt19937* steps)
{
    InsertOutcome outcome;
    // The checks depend only on the size, so a refused message costs no copy.
    const auto n = static_cast<int64_t>(message.size());
    outcome.refusal = InsertRefusalFor(picture, n, method);
    if (outcome.refusal.Refused())
        return outcome;
    const int32_t cap = CapacityFor(picture, method);
    g_framesBegun.fetch_add(1, std::memory_order_relaxed);

    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    const auto flagBits = static_cast<uint32_t>(flag);
    const int64_t used = n + (method == SteganoMethod::Adaptive ? kAdaptiveCheckBytes : kFrameOverheadBytes);
    const InsertRefusal tooBig = TooBig(n, picture, method); // picture is gone once own is moved
    Picture copy;
    if (method == SteganoMethod::Naive) {
        if (own != nullptr)
            copy = std::move(*own);
        else
            copy = picture;
        if (!WriteNaiveFrame(copy, bytes, static_cast<int32_t>(n), flagBits, steps)) {
            outcome.refusal = tooBig;
            return outcome;
        }
    } else if (method == SteganoMethod::Adaptive) {
        if (own != nullptr)
            copy = std::move(*own);
        else
            copy = picture;
        // The size was checked above: a refusal here is a picture that would not give the message back.
        if (!WriteAdaptiveFrame(copy, key, bytes, static_cast<int32_t>(n), flagBits)) {
            outcome.refusal = Refusal(InsertRefusal::Kind::NotCarried, method);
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
            outcome.refusal = tooBig;
            return outcome;
        }
    }
    outcome.ok = true;
    outcome.picture = std::move(copy);
    outcome.share = {used, cap};
    return outcome;
}

} // namespace

InsertOutcome InsertCommand(const Picture& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, std::mt19937* steps)
{
    return Insert(picture, nullptr, message, flag, method, key, steps);
}

InsertOutcome InsertCommand(Picture&& picture, std::string_view message, int flag, SteganoMethod method,
                            const KeyMaterial& key, std::mt19937* steps)
{
    return Insert(picture, &picture, message, flag, method, key, steps);
}

namespace {

// The frame's bytes and flag as read, without the share.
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

ExtractAttempt WithShare(ExtractAttempt attempt, const Picture& picture, SteganoMethod method)
{
    if (!attempt.text.empty())
        attempt.share = {static_cast<int64_t>(attempt.text.size()), CapacityFor(picture, method)};
    return attempt;
}

} // namespace

ExtractAttempt ExtractWithMethod(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    return WithShare(ReadAttempt(picture, method, key), picture, method);
}

ExtractAttempt ExtractMemo::Attempt(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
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
            return WithShare(entry.attempt, picture, method);
    }
    ++m_reads;
    m_entries.push_back({method, keyed, ReadAttempt(picture, method, keyed)});
    return WithShare(m_entries.back().attempt, picture, method);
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

ExtractOutcome RunExtract(const Picture& picture, const KeyMaterial& randomXKey, ExtractMemo* memo)
{
    return RunExtract(
        picture, [&randomXKey] { return randomXKey; }, memo);
}

ExtractOutcome RunExtract(const Picture& picture, const std::function<KeyMaterial()>& randomXKey, ExtractMemo* memo)
{
    const auto attempt = [&](SteganoMethod method, const KeyMaterial& key) {
        return memo != nullptr ? memo->Attempt(picture, method, key) : ExtractWithMethod(picture, method, key);
    };
    ExtractOutcome outcome;
    if (picture.IsEmpty()) {
        outcome.noPicture = true;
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
    if (found.text.empty())
        return outcome;
    outcome.found = true;
    outcome.text = std::move(found.text);
    outcome.share = found.share;
    return outcome;
}

int64_t RecommendedMessage(int32_t width, int32_t height)
{
    // On the detector bench both trained detectors stay at an error of 0.35 or more up to 5 per cent of Random X's
    // largest message, and fall below it at 10 (bench/README.md).
    return std::min(LargestMessage(width, height, SteganoMethod::RandomX) / 20,
                    LargestMessage(width, height, SteganoMethod::Adaptive));
}

std::optional<int64_t> AboveRecommended(int32_t width, int32_t height, int64_t n, SteganoMethod method)
{
    // A message Insert refuses gets its refusal instead.
    if (method != SteganoMethod::Adaptive || n <= RecommendedMessage(width, height) ||
        n > LargestMessage(width, height, method))
        return std::nullopt;
    return RecommendedMessage(width, height);
}

CapacityReport DescribeCapacity(int32_t width, int32_t height, int64_t n, SteganoMethod method)
{
    CapacityReport report;
    report.n = n;
    report.method = method;
    if (width <= 0 || height <= 0)
        return report;
    report.picture = true;
    report.width = width;
    report.height = height;
    report.naive = LargestMessage(width, height, SteganoMethod::Naive);
    report.randomX = LargestMessage(width, height, SteganoMethod::RandomX);
    report.adaptive = LargestMessage(width, height, SteganoMethod::Adaptive);
    report.recommended = RecommendedMessage(width, height);
    report.largest = LargestMessage(width, height, method);
    report.fits = n <= report.largest;
    // The share the Insert box will report: the frame's length and checksum count.
    if (report.fits && n > 0)
        report.share = {n + kFrameOverheadBytes, CapacityFor(width, height, method)};
    return report;
}

ReadBackProblem MessageReadBack(const Picture& readBack, SteganoMethod method, const KeyMaterial& key,
                                std::string_view text, int flag)
{
    const ExtractAttempt attempt = ExtractWithMethod(readBack, method, key);
    if (attempt.text.empty())
        return ReadBackProblem::NoMessage;
    if (attempt.text != text || attempt.flag != flag)
        return ReadBackProblem::AnotherMessage;
    return ReadBackProblem::None;
}
