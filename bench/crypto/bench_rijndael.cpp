#include "crypto/VCrijndael.h"

#include "benchdata.h"
#include "gcrypt_portable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlocks = kDataBytes / TVC_blockcipher128::kBlockBytes;

// The program keys with 64 bits, which is AES-128 under those 8 bytes and 8 zero bytes.
struct BenchKey
{
    std::vector<uint8_t> ours;
    uint32_t bits;
    std::vector<uint8_t> gcryptKey;
    int gcryptAlgo;
};

BenchKey MakeKey(int64_t bits)
{
    BenchKey k;
    k.ours = Pattern(32, 0x3C);
    k.bits = static_cast<uint32_t>(bits);
    if (bits == 64) {
        k.gcryptKey.assign(k.ours.begin(), k.ours.begin() + 8);
        k.gcryptKey.resize(16, 0);
        k.gcryptAlgo = GCRY_CIPHER_AES128;
    } else {
        k.gcryptKey = k.ours;
        k.gcryptAlgo = GCRY_CIPHER_AES256;
    }
    return k;
}

enum class Direction { Encrypt, Decrypt };

void Velbrant(benchmark::State& state, Direction dir)
{
    const BenchKey key = MakeKey(state.range(0));
    const std::vector<uint8_t> in = Pattern(kDataBytes, 0x11);
    std::vector<uint8_t> out(kDataBytes);
    TVC_rijndael rijndael;
    rijndael.SetupKey(key.ours.data(), key.bits);
    // Through the base, as the chaining modes call it.
    const TVC_blockcipher128& cipher = rijndael;
    for (auto _ : state) {
        const uint8_t* src = in.data();
        uint8_t* dst = out.data();
        if (dir == Direction::Encrypt) {
            for (std::size_t i = 0; i < kBlocks; ++i)
                cipher.EncryptBlock(src + 16 * i, dst + 16 * i);
        } else {
            for (std::size_t i = 0; i < kBlocks; ++i)
                cipher.DecryptBlock(src + 16 * i, dst + 16 * i);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataBytes));
}

void Gcrypt(benchmark::State& state, Direction dir)
{
    InitPortableGcrypt();
    const BenchKey key = MakeKey(state.range(0));
    const std::vector<uint8_t> in = Pattern(kDataBytes, 0x11);
    std::vector<uint8_t> out(kDataBytes);
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, key.gcryptAlgo, GCRY_CIPHER_MODE_ECB, 0) ||
        gcry_cipher_setkey(h, key.gcryptKey.data(), key.gcryptKey.size())) {
        state.SkipWithError("libgcrypt refused the cipher or key");
        return;
    }

    // Both sides must do the same work: compare one block before timing.
    TVC_rijndael rijndael;
    rijndael.SetupKey(key.ours.data(), key.bits);
    uint8_t ours[16];
    uint8_t theirs[16];
    rijndael.EncryptBlock(in.data(), ours);
    gcry_cipher_encrypt(h, theirs, sizeof theirs, in.data(), 16);
    if (std::memcmp(ours, theirs, sizeof ours) != 0) {
        gcry_cipher_close(h);
        state.SkipWithError("libgcrypt and TVC_rijndael disagree on the key");
        return;
    }

    for (auto _ : state) {
        if (dir == Direction::Encrypt)
            gcry_cipher_encrypt(h, out.data(), out.size(), in.data(), in.size());
        else
            gcry_cipher_decrypt(h, out.data(), out.size(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    gcry_cipher_close(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kDataBytes));
}

const bool registered = [] {
    InitPortableGcrypt();
    struct Case
    {
        const char* name;
        void (*fn)(benchmark::State&, Direction);
        Direction dir;
    };
    const Case cases[] = {
        {"rijndael_encrypt_1MiB/velbrant", Velbrant, Direction::Encrypt},
        {"rijndael_encrypt_1MiB/gcrypt", Gcrypt, Direction::Encrypt},
        {"rijndael_decrypt_1MiB/velbrant", Velbrant, Direction::Decrypt},
        {"rijndael_decrypt_1MiB/gcrypt", Gcrypt, Direction::Decrypt},
    };
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name, c.fn, c.dir)->ArgName("key_bits")->Arg(64)->Arg(256);
    return true;
}();

} // namespace
