#pragma once

#include "crypto/VCblockciphers.h"

/**
 * Rijndael with a 128-bit block: AES (FIPS-197) for 128-, 192- and 256-bit keys. A shorter key
 * is padded with zero bytes to the next of these sizes; only whole key bytes count.
 *
 * Table-driven: the round look-ups are indexed by key- and data-dependent bytes, so this code
 * is not constant-time and leaks through cache timing to anyone sharing the processor.
 */
class TVC_rijndael final : public TVC_blockcipher128
{
public:
    TVC_rijndael();
    ~TVC_rijndael() override;

    int32_t Id() const override { return 9; }
    std::string Algorithm() const override { return "Rijndael"; }
    int32_t MaxKeySize() const override { return 256; }
    /** Checks the cipher against three stored known-answer vectors. */
    static bool RunSelfTest();

    void WipeKey() override;
    void EncryptBlock(const void* in, void* out) const override;
    void DecryptBlock(const void* in, void* out) const override;

protected:
    void ExpandKey(const void* key, uint32_t sizeBits) override;

private:
    static constexpr int kMaxRounds = 14;
    static constexpr int kRowWords = 8;
    using RoundKeys = uint32_t[kMaxRounds + 1][kRowWords];

    uint32_t m_rounds = 0;
    // Row r holds round key r in its first four words; the other four stay zero.
    alignas(64) RoundKeys m_encKeys = {};
    // Round keys of the equivalent inverse cipher, FIPS-197 §5.3.5.
    alignas(64) RoundKeys m_decKeys = {};
};
