#pragma once

#include "crypto/VCblockciphers.h"

/**
 * Twofish with 128-, 192- and 256-bit keys and fully precomputed key-dependent S-boxes.
 * A shorter key is padded with zero bytes up to the next of those lengths, the length being
 * chosen by the size in bits: a 64-bit key is the 128-bit key of its 8 bytes and 8 zero bytes.
 * The rounds index tables with secret bytes, so their timing is not constant.
 */
class TVC_twofish final : public TVC_blockcipher128
{
public:
    TVC_twofish();
    ~TVC_twofish() override;

    int32_t Id() const override { return 6; }
    std::string Algorithm() const override { return "Twofish"; }
    int32_t MaxKeySize() const override { return 256; }
    /** Runs the designers' 49-step iterated test for each key length; true when all three end right. */
    static bool RunSelfTest();

    void WipeKey() override;
    void EncryptBlock(const void* in, void* out) const override;
    void DecryptBlock(const void* in, void* out) const override;

protected:
    void ExpandKey(const void* key, uint32_t sizeBits) override;

private:
    // K0..K3 input whitening, K4..K7 output whitening, K8..K39 two per round.
    uint32_t m_subkeys[40];
    // Entry x of table j: MDS column j times the keyed S-box j of x, so g is four look-ups.
    uint32_t m_sbox[4][256];
};
