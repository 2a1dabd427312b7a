#pragma once

#include "crypto/VCblockciphers.h"

#include <array>
#include <cstdint>

class TVC_serpent final : public TVC_blockcipher128
{
public:
    TVC_serpent();
    ~TVC_serpent() override;

    int32_t Id() const override { return 26; }
    std::string Algorithm() const override { return "Serpent"; }
    int32_t MaxKeySize() const override { return 256; }
    static bool RunSelfTest();

    void WipeKey() override;
    void EncryptBlock(const void* in, void* out) const override;
    void DecryptBlock(const void* in, void* out) const override;

protected:
    void ExpandKey(const void* key, uint32_t sizeBits) override;

private:
    using RoundKeys = std::array<std::array<uint32_t, 4>, 33>;

    // The round keys K0..K32, each recast for the direction it serves: K1..K31 are mixed in inside
    // the linear step next to them, off the rounds' critical path, and every key also carries the
    // complements that the S-box circuits leave out.
    RoundKeys m_encryptKeys{};
    RoundKeys m_decryptKeys{};
};
