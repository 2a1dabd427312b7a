#pragma once

#include "crypto/VCsha512.h"
#include "stegano/stegano.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A broken property must stop the run like a sanitizer report, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace fuzz {

// The seeds are made under the same keys, so that the fuzzer starts from texts and frames that are found.
inline const Digest& CipherKey()
{
    static const Digest digest = CalculateDigest("fuzzing key");
    return digest;
}

inline KeyMaterial PictureKey()
{
    const Digest digest = CalculateDigest("meadows");
    KeyMaterial key{};
    std::copy(digest.begin(), digest.end(), key.begin());
    return key;
}

// A fixed start time keeps the diary runs reproducible.
constexpr double kStartDayNumber = 45658.5;

inline bool Contains(std::string_view text, char c)
{
    return text.find(c) != std::string_view::npos;
}

} // namespace fuzz
