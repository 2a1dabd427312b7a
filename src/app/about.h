#pragma once

#include "crypto/VCrijndael.h"

#include <cstddef>
#include <string>

/**
 * Deciphers About data: each 16-byte block by itself under the key of the no-password
 * pass phrase, then the text check. The cipher stays keyed afterwards.
 */
std::string DecipherAboutData(TVC_rijndael& cipher, const unsigned char* data, std::size_t size);

/** The built-in About text. */
std::string BuiltInAboutText(TVC_rijndael& cipher);
