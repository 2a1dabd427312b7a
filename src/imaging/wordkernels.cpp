#include "imaging/wordkernels.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VELBRANT_X86_KERNELS 1
#endif

namespace {

// Beyond this size the destination cannot stay in cache anyway, and stores that bypass it
// save the read of every destination line before it is overwritten.
constexpr std::size_t kStreamFromWords = std::size_t{2} << 20;

inline uint32_t PaletteIndex(uint32_t masked)
{
    return ((masked >> 15) & 2u) | (masked & 1u) | ((masked >> 6) & 4u);
}

void LookUpScalar(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t planes, const uint32_t* palette)
{
    for (std::size_t k = 0; k < count; ++k)
        to[k] = palette[PaletteIndex(from[k] & planes)];
}

#if VELBRANT_X86_KERNELS

std::size_t WordsToAlignment(const uint32_t* p, std::size_t alignment)
{
    const std::size_t misalign = reinterpret_cast<std::uintptr_t>(p) & (alignment - 1);
    return misalign == 0 ? 0 : (alignment - misalign) / sizeof(uint32_t);
}

__attribute__((target("avx2"))) void LookUpAvx2(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t planes,
                                                const uint32_t* palette)
{
    // Eight palette entries fit one register; vpermd is then the table look-up of eight pixels.
    const __m256i table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette));
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(planes));
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i two = _mm256_set1_epi32(2);
    const __m256i four = _mm256_set1_epi32(4);
    const bool stream = count >= kStreamFromWords;
    std::size_t k = 0;
    if (stream) {
        k = WordsToAlignment(to, 32);
        if (k > count)
            k = count;
        LookUpScalar(from, to, k, planes, palette);
    }
    for (; k + 8 <= count; k += 8) {
        const __m256i v = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + k)), mask);
        const __m256i index =
            _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(v, 15), two), _mm256_and_si256(v, one)),
                            _mm256_and_si256(_mm256_srli_epi32(v, 6), four));
        const __m256i out = _mm256_permutevar8x32_epi32(table, index);
        if (stream)
            _mm256_stream_si256(reinterpret_cast<__m256i*>(to + k), out);
        else
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + k), out);
    }
    if (stream)
        _mm_sfence();
    LookUpScalar(from + k, to + k, count - k, planes, palette);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

void MaskWords(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t keep)
{
#if VELBRANT_X86_KERNELS
    if (count >= kStreamFromWords) {
        std::size_t k = WordsToAlignment(to, 16);
        if (k > count)
            k = count;
        for (std::size_t j = 0; j < k; ++j)
            to[j] = from[j] & keep;
        const __m128i mask = _mm_set1_epi32(static_cast<int>(keep));
        for (; k + 4 <= count; k += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + k), _mm_and_si128(v, mask));
        }
        _mm_sfence();
        for (; k < count; ++k)
            to[k] = from[k] & keep;
        return;
    }
#endif
    for (std::size_t k = 0; k < count; ++k)
        to[k] = from[k] & keep;
}

void LookUpCarrierPalette(const uint32_t* from, uint32_t* to, std::size_t count, uint32_t planes,
                          const std::array<uint32_t, 8>& palette)
{
#if VELBRANT_X86_KERNELS
    if (HasAvx2()) {
        LookUpAvx2(from, to, count, planes, palette.data());
        return;
    }
#endif
    LookUpScalar(from, to, count, planes, palette.data());
}
