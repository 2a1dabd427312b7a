#include "crypto/VCrijndael.h"

#include "benchdata.h"
#include "gcrypt_portable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The chaining modes of the block layer over Rijndael under the program's 64-bit key, beside libgcrypt's
// modes over AES-128 under the same key: what a mode adds to the block function.

namespace {

struct Mode
{
    const char* name;
    void (TVC_blockcipher::*encrypt)(const void*, void*, uint32_t);
    int gcryptMode;
    std::size_t bytes;
};

// CFB8 runs the block function once a byte, so a sixteenth of the data takes as long.
const Mode kModes[] = {
    {"cbc", &TVC_blockcipher::CBCEncrypt, GCRY_CIPHER_MODE_CBC, kDataBytes},
    {"cfb8", &TVC_blockcipher::CFB8Encrypt, GCRY_CIPHER_MODE_CFB8, kDataBytes / 16},
    {"cfbblock", &TVC_blockcipher::CFBBlockEncrypt, GCRY_CIPHER_MODE_CFB, kDataBytes},
    {"ofb", &TVC_blockcipher::OFBEncrypt, GCRY_CIPHER_MODE_OFB, kDataBytes},
    {"ctr", &TVC_blockcipher::CTREncrypt, GCRY_CIPHER_MODE_CTR, kDataBytes},
};

const std::vector<uint8_t>& Key()
{
    static const std::vector<uint8_t> key = Pattern(16, 0x3C);
    return key;
}

const std::vector<uint8_t>& Iv()
{
    static const std::vector<uint8_t> iv = Pattern(16, 0x5A);
    return iv;
}

void Velbrant(benchmark::State& state, const Mode& mode)
{
    const std::vector<uint8_t> in = Pattern(mode.bytes, 0x11);
    std::vector<uint8_t> out(mode.bytes);
    TVC_rijndael cipher;
    cipher.SetupKey(Key().data(), 64, Iv().data());
    for (auto _ : state) {
        cipher.RestartChain();
        (cipher.*mode.encrypt)(in.data(), out.data(), static_cast<uint32_t>(out.size()));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(mode.bytes));
}

void Gcrypt(benchmark::State& state, const Mode& mode)
{
    InitPortableGcrypt();
    const std::vector<uint8_t> in = Pattern(mode.bytes, 0x11);
    std::vector<uint8_t> out(mode.bytes);
    // The 64-bit key is AES-128 under its 8 bytes and 8 zero bytes.
    std::vector<uint8_t> key(Key().begin(), Key().begin() + 8);
    key.resize(16, 0);
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_AES128, mode.gcryptMode, 0) || gcry_cipher_setkey(h, key.data(), key.size())) {
        state.SkipWithError("libgcrypt refused the cipher or key");
        return;
    }
    auto restart = [&] {
        return mode.gcryptMode == GCRY_CIPHER_MODE_CTR ? gcry_cipher_setctr(h, Iv().data(), 16)
                                                       : gcry_cipher_setiv(h, Iv().data(), 16);
    };

    // Both sides must do the same work: compare the first blocks before timing.
    TVC_rijndael cipher;
    cipher.SetupKey(Key().data(), 64, Iv().data());
    uint8_t ours[64];
    uint8_t theirs[64];
    (cipher.*mode.encrypt)(in.data(), ours, sizeof ours);
    if (restart() || gcry_cipher_encrypt(h, theirs, sizeof theirs, in.data(), sizeof theirs) ||
        std::memcmp(ours, theirs, sizeof ours) != 0) {
        gcry_cipher_close(h);
        state.SkipWithError("libgcrypt and the block layer disagree");
        return;
    }

    for (auto _ : state) {
        restart();
        gcry_cipher_encrypt(h, out.data(), out.size(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    gcry_cipher_close(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(mode.bytes));
}

const bool registered = [] {
    InitPortableGcrypt();
    for (const Mode& mode : kModes) {
        const std::string name = std::string("rijndael64_") + mode.name + "_encrypt";
        benchmark::RegisterBenchmark((name + "/velbrant").c_str(), Velbrant, mode);
        benchmark::RegisterBenchmark((name + "/gcrypt").c_str(), Gcrypt, mode);
    }
    return true;
}();

} // namespace
