#pragma once

#include <cstdint>

/**
 * Marsaglia's xorshift128 (shift triple 11, 8, 19). The state is kept newest word first:
 * s0 = w, s1 = z, s2 = y, s3 = x. An all-zero state stays zero and yields 0 for ever.
 */
class Xorshift128
{
public:
    /** Copies 16 bytes into the state as they stand: bytes 0-3 form s0, 4-7 s1, 8-11 s2, 12-15 s3, little-endian. */
    void Seed(const uint8_t* sixteenBytes);

    /** One step; returns the new w. */
    uint32_t Next()
    {
        const uint32_t t = m_s[3] ^ (m_s[3] << 11);
        m_s[3] = m_s[2];
        m_s[2] = m_s[1];
        m_s[1] = m_s[0];
        m_s[0] = m_s[0] ^ (m_s[0] >> 19) ^ t ^ (t >> 8);
        return m_s[0];
    }

    /** The state words s0 to s3. */
    uint32_t Word(int k) const { return m_s[k]; }

private:
    uint32_t m_s[4] = {0, 0, 0, 0};
};
