#pragma once

#include "crypto/VCblockciphers.h"

class TVC_rijndael final : public TVC_blockcipher128
{
public:
    TVC_rijndael();
    ~TVC_rijndael() override;

    int32_t Id() const override { return 9; }
    std::string Algorithm() const override { return "Rijndael"; }
    int32_t MaxKeySize() const override { return 256; }
    static bool RunSelfTest();

    void WipeKey() override;
    void EncryptBlock(const void* in, void* out) const override;
    void DecryptBlock(const void* in, void* out) const override;

protected:
    void ExpandKey(const void* key, uint32_t sizeBits) override;

private:
    // key schedule fields go here
};
