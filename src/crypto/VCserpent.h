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
    // K0..K32, each as the four words mixed into the four state words.
    std::array<std::array<uint32_t, 4>, 33> m_roundKeys{};
};
