#include "stegano/xorshift.h"

void Xorshift128::Seed(const uint8_t* sixteenBytes)
{
    for (int k = 0; k < 4; ++k) {
        const uint8_t* b = sixteenBytes + 4 * k;
        m_s[k] = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    }
}
