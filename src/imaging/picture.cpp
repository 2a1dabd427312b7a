#include "imaging/picture.h"

Picture::Picture(int32_t width, int32_t height, uint32_t fill)
    : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
      m_words(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), fill)
{
}

std::vector<uint32_t*> Picture::RowTable()
{
    std::vector<uint32_t*> rows(static_cast<std::size_t>(m_height));
    for (int32_t y = 0; y < m_height; ++y)
        rows[static_cast<std::size_t>(y)] = ScanLine(y);
    return rows;
}
