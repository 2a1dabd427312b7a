#include "imaging/picture.h"

#include "imaging/wordkernels.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

Picture::Picture(int32_t width, int32_t height, uint32_t fill)
    : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
      m_words(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill)
{
}

// Through MaskWords: a plain vector copy keeps reading every destination line before overwriting it.
Picture::Picture(const Picture& other) : Picture(MaskedCopy(other, 0xFFFFFFFFu)) {}

Picture& Picture::operator=(const Picture& other)
{
    if (this != &other)
        *this = MaskedCopy(other, 0xFFFFFFFFu);
    return *this;
}

std::vector<uint32_t*> Picture::RowTable()
{
    std::vector<uint32_t*> rows(static_cast<std::size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y)
        rows[static_cast<std::size_t>(y)] = ScanLine(y);
    return rows;
}

Picture Picture::Unfilled(int32_t width, int32_t height)
{
    Picture result;
    if (width <= 0 || height <= 0)
        return result;
    result.m_width = width;
    result.m_height = height;
    result.m_words.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    return result;
}

Picture Picture::ForDecodingWithRoom(int32_t width, int32_t height, std::size_t roomBytes)
{
    Picture result;
    if (width <= 0 || height <= 0)
        return result;
    result.m_width = width;
    result.m_height = height;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    result.m_words.resize(std::max(count, (roomBytes + sizeof(uint32_t) - 1) / sizeof(uint32_t)));
    return result;
}

void Picture::EndDecoding()
{
    const std::size_t count = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    if (m_words.size() <= count)
        return;
    auto* const end = reinterpret_cast<uint8_t*>(m_words.data() + count);
    auto* const roomEnd = reinterpret_cast<uint8_t*>(m_words.data() + m_words.size());
    m_words.resize(count);
#if defined(__linux__)
    // Only whole pages past the last word; the system gives them back zeroed if they are ever touched again.
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(end) + page - 1) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(roomEnd) & ~(page - 1);
    if (from < to)
        (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)roomEnd;
#endif
}

void Picture::WarmPages(PageWarmer& warmer, bool fromEnd)
{
    // Below this a thread costs more than the pages it would fault in.
    constexpr std::size_t kWarmFrom = std::size_t{8} << 20;
    if (m_words.size() * sizeof(uint32_t) >= kWarmFrom)
        warmer.Start({{m_words.data(), m_words.size() * sizeof(uint32_t), fromEnd}});
}

Picture MaskedCopy(const Picture& source, uint32_t keep)
{
    return Picture::Derived(
        source, [keep](const uint32_t* from, uint32_t* to, std::size_t count) { MaskWords(from, to, count, keep); });
}
