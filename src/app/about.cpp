#include "app/about.h"

#include "app/aboutdata.h"
#include "crypto/VCsha512.h"
#include "crypto/message.h"

std::string DecipherAboutData(TVC_rijndael& cipher, const unsigned char* data, std::size_t size)
{
    // The key protects nothing: it only keeps the text out of plain sight in the program file.
    const Digest key = CalculateDigest("meadows");
    cipher.SetupKey(key.data(), 64);
    std::string plain;
    plain.reserve(size);
    unsigned char block[16];
    for (std::size_t off = 0; off + 16 <= size; off += 16) {
        cipher.DecryptBlock(data + off, block);
        plain.append(reinterpret_cast<const char*>(block), sizeof block);
    }
    return CheckDecryptedText(plain);
}

std::string BuiltInAboutText(TVC_rijndael& cipher)
{
    return DecipherAboutData(cipher, kAboutData, kAboutDataSize);
}
