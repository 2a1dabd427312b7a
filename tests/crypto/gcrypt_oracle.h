#pragma once

#if VELBRANT_HAVE_GCRYPT
#include <gcrypt.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

inline void InitGcrypt()
{
    static const bool done = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

/** ECB encryption of whole blocks by libgcrypt, the independent oracle for our ciphers. */
inline std::vector<uint8_t> GcryptEcbEncrypt(int algo, const std::vector<uint8_t>& key,
                                             const std::vector<uint8_t>& data)
{
    InitGcrypt();
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, algo, GCRY_CIPHER_MODE_ECB, 0))
        throw std::runtime_error("gcry_cipher_open failed");
    std::vector<uint8_t> out(data.size());
    const bool ok = !gcry_cipher_setkey(h, key.data(), key.size()) &&
                    !gcry_cipher_encrypt(h, out.data(), out.size(), data.data(), data.size());
    gcry_cipher_close(h);
    if (!ok)
        throw std::runtime_error("libgcrypt refused the key or data");
    return out;
}
#endif
