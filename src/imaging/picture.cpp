#include "imaging/picture.h"

#include "imaging/wordkernels.h"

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
