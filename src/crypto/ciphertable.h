#pragma once

#include "crypto/VCblockciphers.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

/** One of the program's three ciphers: its name on the command line, its caption, how to make it and test it. */
struct CipherEntry
{
    const char* key;     ///< lower case, as the tool's --cipher takes it
    const char* caption; ///< as the tool's self test names it (the window's buttons keep their own captions)
    std::unique_ptr<TVC_blockcipher128> (*make)();
    bool (*selfTest)();
};

/** Rijndael, Twofish and Serpent, in the order of the window's buttons; the first is the default. */
std::span<const CipherEntry> Ciphers();

/** The entry whose key matches name in any letter case, or nullptr. */
const CipherEntry* FindCipher(std::string_view name);

/** The keys for a usage text: "rijndael, twofish or serpent", the first marked with suffixFirst. */
std::string CipherKeysText(std::string_view suffixFirst = "");
