/*
 * Lookups over one fixed table of three ciphers, each entry pairing a lower-case key with a
 * factory and a self test. Ciphers() gives a view of the table and FindCipher a pointer into it,
 * so the caller frees neither.
 */
#include "crypto/ciphertable.h"

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

template <class C> std::unique_ptr<TVC_blockcipher128> Make()
{
    return std::make_unique<C>();
}

const std::array<CipherEntry, 3> kCiphers = {{
    {"rijndael", "Rijndael", &Make<TVC_rijndael>, &TVC_rijndael::RunSelfTest},
    {"twofish", "Twofish", &Make<TVC_twofish>, &TVC_twofish::RunSelfTest},
    {"serpent", "Serpent", &Make<TVC_serpent>, &TVC_serpent::RunSelfTest},
}};

} // namespace

std::span<const CipherEntry> Ciphers()
{
    return kCiphers;
}

const CipherEntry* FindCipher(std::string_view name)
{
    const auto same = [name](const CipherEntry& entry) {
        const std::string_view key = entry.key;
        // Only the given name is folded to lower case, so a table key with a capital would never
        // match. The sizes are compared first because std::equal reads name for the full length of
        // key.
        return key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto it = std::find_if(kCiphers.begin(), kCiphers.end(), same);
    return it == kCiphers.end() ? nullptr : &*it;
}

std::string CipherKeysText(std::string_view suffixFirst)
{
    std::string text;
    for (std::size_t i = 0; i < kCiphers.size(); ++i) {
        if (i > 0)
            text += i + 1 == kCiphers.size() ? " or " : ", ";
        text += kCiphers[i].key;
        if (i == 0)
            text += suffixFirst;
    }
    return text;
}
