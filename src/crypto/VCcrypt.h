#pragma once

#include "crypto/base64.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/** Reads Base64 in groups of four; a group with "=" in third place gives one byte, in fourth two. */
std::string DecodeBase64Groups(std::string_view text);

/** Raised when a cipher object is misused (bad key size). */
class EVC_cipher : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/** Raised when a block cipher is used before a key is set up. */
class EVC_blockcipher : public EVC_cipher
{
public:
    using EVC_cipher::EVC_cipher;
};

/** Raised when a hash object is fed or finished before StartHash. */
class EVC_hash : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
 * What the hash and the cipher family share as components: the published properties Id and
 * Algorithm read class-level values, their setters accept a value and ignore it.
 */
class TVC_component
{
public:
    virtual ~TVC_component() = default;
    TVC_component(const TVC_component&) = delete;
    TVC_component& operator=(const TVC_component&) = delete;

    virtual int32_t Id() const { return -1; }
    virtual std::string Algorithm() const { return {}; }
    void SetId(int32_t) {}
    void SetAlgorithm(const std::string&) {}

protected:
    TVC_component() = default;
};

/** Base of the hash family; HashSize reads a class-level value like Id. */
class TVC_hash : public TVC_component
{
public:
    virtual int32_t HashSize() const { return -1; }
    void SetHashSize(int32_t) {}

    virtual void StartHash() {}
    /** Writes HashSize/8 bytes into digest, then wipes the state. */
    virtual void FinishHash(void* digest) { (void)digest; }
    virtual void WipeState() {}
    virtual void HashBytes(const void* data, uint32_t count)
    {
        (void)data;
        (void)count;
    }
    /** Feeds the bytes of text as held (UTF-8), without a terminator. */
    void HashText(std::string_view text);

    bool HashReady() const { return m_hashReady; }

protected:
    TVC_hash() = default;
    bool m_hashReady = false;
};

/**
 * Base of the cipher family. Key sizes are in bits, data counts in bytes;
 * every operation with an input and an output buffer also works in place.
 */
class TVC_cipher : public TVC_component
{
public:
    virtual int32_t MaxKeySize() const { return -1; }
    void SetMaxKeySize(int32_t) {}

    bool KeyReady() const { return m_keyReady; }

    /**
     * Wipes an old key, checks the size (0, not a multiple of 4 or above MaxKeySize
     * raise EVC_cipher "Invalid key size") and marks the object keyed.
     * iv, when given, points to one block of initialisation vector.
     */
    virtual void SetupKey(const void* key, uint32_t sizeBits, const void* iv = nullptr);
    virtual void WipeKey();
    virtual void RestartChain() {}
    virtual void EncryptData(const void* in, void* out, uint32_t count);
    virtual void DecryptData(const void* in, void* out, uint32_t count);
    /** Enciphers the bytes of plain with EncryptData and returns them in Base64. */
    virtual std::string EncryptText(const std::string& plain);
    /** Reads Base64 in whole groups and deciphers the bytes with DecryptData. */
    virtual std::string DecryptText(const std::string& base64);

protected:
    TVC_cipher() = default;

    /** The bytes of plain through encipher(in, out, count) into a string of their length, in Base64. */
    template <class Encipher> static std::string EncipherToBase64(const std::string& plain, Encipher encipher)
    {
        std::string out(plain.size(), '\0');
        encipher(plain.data(), out.data(), static_cast<uint32_t>(out.size()));
        return Base64Encode(out);
    }
    /** The bytes of whole Base64 groups, deciphered in place by decipher(data, count). */
    template <class Decipher> static std::string DecipherFromBase64(const std::string& base64, Decipher decipher)
    {
        std::string data = DecodeBase64Groups(base64);
        decipher(data.data(), static_cast<uint32_t>(data.size()));
        return data;
    }

    bool m_keyReady = false;
};
