#pragma once

#include "crypto/VCcrypt.h"

#include <array>
#include <cstdint>
#include <span>

enum TVC_ciphermode : int32_t { cmCBC = 0, cmCFB8bit = 1, cmCFBblock = 2, cmOFB = 3, cmCTR = 4 };

/** A cipher on fixed-size blocks with five chaining modes over its block function. */
class TVC_blockcipher : public TVC_cipher
{
public:
    TVC_ciphermode CipherMode() const { return m_cipherMode; }
    void SetCipherMode(TVC_ciphermode mode) { m_cipherMode = mode; }
    virtual int32_t BlockSize() const { return -1; }
    void SetBlockSize(int32_t) {}

    void EncryptData(const void* in, void* out, uint32_t count) override;
    void DecryptData(const void* in, void* out, uint32_t count) override;
    std::string EncryptText(const std::string& plain) override;
    std::string DecryptText(const std::string& base64) override;

    virtual void ReplaceIV(const void* iv) { (void)iv; }
    virtual void ReadChainBlock(void* out) const { (void)out; }
    /** One block through the cipher, no chaining state read or written. */
    virtual void EncryptBlock(const void* in, void* out) const
    {
        (void)in;
        (void)out;
    }
    virtual void DecryptBlock(const void* in, void* out) const
    {
        (void)in;
        (void)out;
    }

    virtual void CBCEncrypt(const void* in, void* out, uint32_t count);
    virtual void CBCDecrypt(const void* in, void* out, uint32_t count);
    virtual void CFB8Encrypt(const void* in, void* out, uint32_t count);
    virtual void CFB8Decrypt(const void* in, void* out, uint32_t count);
    virtual void CFBBlockEncrypt(const void* in, void* out, uint32_t count);
    virtual void CFBBlockDecrypt(const void* in, void* out, uint32_t count);
    virtual void OFBEncrypt(const void* in, void* out, uint32_t count);
    virtual void OFBDecrypt(const void* in, void* out, uint32_t count);
    virtual void CTREncrypt(const void* in, void* out, uint32_t count);
    virtual void CTRDecrypt(const void* in, void* out, uint32_t count);

protected:
    TVC_blockcipher() = default;
    /** The cipher's own key schedule; SetupKey has checked the size already. */
    virtual void ExpandKey(const void* key, uint32_t sizeBits)
    {
        (void)key;
        (void)sizeBits;
    }

private:
    TVC_ciphermode m_cipherMode = cmCBC;
};

/** The 128-bit block layer shared by Rijndael, Twofish and Serpent. */
class TVC_blockcipher128 : public TVC_blockcipher
{
public:
    static constexpr int kBlockBytes = 16;
    using Block = std::array<uint8_t, kBlockBytes>;

    /** A stored vector: plain under the first sizeBits bits of key gives cipher. */
    struct KnownAnswer
    {
        uint32_t sizeBits;
        uint8_t key[32];
        uint8_t plain[kBlockBytes];
        uint8_t cipher[kBlockBytes];
    };

    void SetupKey(const void* key, uint32_t sizeBits, const void* iv = nullptr) override;
    void WipeKey() override;
    void RestartChain() override;
    int32_t BlockSize() const override { return 128; }
    void ReplaceIV(const void* iv) override;
    void ReadChainBlock(void* out) const override;

    void CBCEncrypt(const void* in, void* out, uint32_t count) override;
    void CBCDecrypt(const void* in, void* out, uint32_t count) override;
    void CFB8Encrypt(const void* in, void* out, uint32_t count) override;
    void CFB8Decrypt(const void* in, void* out, uint32_t count) override;
    void CFBBlockEncrypt(const void* in, void* out, uint32_t count) override;
    void CFBBlockDecrypt(const void* in, void* out, uint32_t count) override;
    void OFBEncrypt(const void* in, void* out, uint32_t count) override;
    void OFBDecrypt(const void* in, void* out, uint32_t count) override;
    void CTREncrypt(const void* in, void* out, uint32_t count) override;
    void CTRDecrypt(const void* in, void* out, uint32_t count) override;

    /** Adds 1 to ChainBlock read as a big-endian 128-bit number, wrapping to zero. */
    void IncrementCounter();

    const Block& StartBlock() const { return m_startBlock; }
    const Block& ChainBlock() const { return m_chainBlock; }

protected:
    TVC_blockcipher128();
    /** Raises "Cipher not initialized" unless a key is set up. */
    void RequireKey() const;
    /** Every vector both ways; the key is wiped after each, so a self test leaves none behind. */
    static bool CheckKnownAnswers(TVC_blockcipher128& cipher, std::span<const KnownAnswer> answers);

private:
    void OutputFeedback(const uint8_t* in, uint8_t* out, uint32_t length);
    void CounterStep(const uint8_t* in, uint8_t* out, uint32_t length);
    /** Full blocks in order through block(src, dst), then the last count % 16 bytes through tail(src, dst, r). */
    template <class BlockStep, class TailStep>
    void ChainBlocks(const void* in, void* out, uint32_t count, BlockStep block, TailStep tail);
    /** The same with OutputFeedback for the last bytes. */
    template <class BlockStep> void ChainBlocks(const void* in, void* out, uint32_t count, BlockStep block);
    template <bool Decipher> void CFB8(const void* in, void* out, uint32_t count);

    Block m_startBlock;
    Block m_chainBlock;
};

/** Overwrites memory in a way the optimiser may not drop. */
void SecureWipe(void* data, std::size_t size, uint8_t value = 0);
