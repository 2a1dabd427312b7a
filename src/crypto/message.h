#pragma once

#include "crypto/VCblockciphers.h"
#include "crypto/VCsha512.h"

#include <random>
#include <string>
#include <string_view>

/** The text cut into pieces of n characters joined by one CR. */
std::string SplitToLines(std::string_view text, std::size_t n);

/** The bytes before the first zero byte, or "" when a control byte other than tab, LF, CR comes first. */
std::string CheckDecryptedText(std::string_view bytes);

/** Base64 of cipher bytes in lines of 80 characters joined by CR: the printable cipher text. */
std::string PrintableCipherText(std::string_view cipherBytes);

struct CipherBytesOutcome
{
    bool ok = false;
    std::string bytes; ///< the cipher bytes, when ok; empty when the text gives none
};

/**
 * The bytes behind printable cipher text, for hiding: ok when the text holds nothing but Base64
 * characters, "=" and white space and its lenient reading is a whole number of 16-byte blocks.
 * A text that reads as no bytes at all is ok with no bytes, for Insert to call empty.
 */
CipherBytesOutcome CipherBytesToHide(std::string_view printable);

/** Why Encrypt or Decrypt gives no text; each front end words it. */
enum class CipherRefusal {
    None,
    EmptyPlainText,
    EmptyCipherText,
    WrongCipherTextSize,
    NotValidAfterDecrypting,
};

struct EncryptOutcome
{
    bool ok = false;
    std::string printable; ///< printable cipher text, lines joined by CR
    CipherRefusal refusal = CipherRefusal::None;
};

struct DecryptOutcome
{
    bool ok = false;
    std::string plain; ///< the found text, when ok; the success message counts its bytes
    CipherRefusal refusal = CipherRefusal::None;
};

/**
 * Enciphers plain block by block under the first 8 bytes of digest (64-bit key, no IV,
 * no chaining). Pad bytes after the terminator come from rng.
 */
EncryptOutcome EncryptMessage(TVC_blockcipher128& cipher, const Digest& digest, std::string_view plain,
                              std::mt19937& rng);

/** Reads printable cipher text leniently and deciphers it; checks in the order the user sees them. */
DecryptOutcome DecryptMessage(TVC_blockcipher128& cipher, const Digest& digest, std::string_view printable);
