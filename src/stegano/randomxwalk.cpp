#include "stegano/randomxwalk.h"

RandomXWalk::RandomXWalk(const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key)
    : m_words(words), m_width(static_cast<uint32_t>(width > 0 ? width : 0)),
      m_height(static_cast<uint32_t>(height > 0 ? height : 0)), m_used((uint64_t{m_width} * m_height + 63) / 64, 0)
{
    m_columns.Seed(key.data());
    m_rows.Seed(key.data() + 16);
    if (m_width == 0 || m_height == 0) {
        m_exhausted = true;
        return;
    }
    for (uint64_t& slot : m_ahead)
        slot = Draw();
}
