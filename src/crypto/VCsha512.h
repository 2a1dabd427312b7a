#pragma once

#include "crypto/VCcrypt.h"

#include <array>
#include <cstdint>
#include <string_view>

/** 64 bytes of SHA-512. */
using Digest = std::array<uint8_t, 64>;

/** The SHA-512 working state and compression function (FIPS 180-4). */
class TVC_sha512base : public TVC_hash
{
public:
    ~TVC_sha512base() override;
    void HashBytes(const void* data, uint32_t count) override;
    void WipeState() override;

protected:
    TVC_sha512base() = default;
    void Compress();

    uint64_t m_bitCountHigh = 0;
    uint64_t m_bitCountLow = 0;
    uint32_t m_bufferIndex = 0;
    uint64_t m_hash[8] = {};
    uint8_t m_buffer[128] = {};
};

class TVC_sha512 final : public TVC_sha512base
{
public:
    TVC_sha512() = default;

    int32_t Id() const override { return 30; }
    std::string Algorithm() const override { return "SHA512"; }
    int32_t HashSize() const override { return 512; }
    static bool RunSelfTest();

    void StartHash() override;
    void FinishHash(void* digest) override;
};

/** SHA-512 of the bytes of text. */
Digest CalculateDigest(std::string_view text);
