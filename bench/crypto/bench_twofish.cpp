#include "crypto/VCtwofish.h"
#include "gcrypt_portable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kTwofishBytes = 1 << 20;

std::vector<uint8_t> TwofishRandomBytes(std::size_t n, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

const std::vector<uint8_t>& TwofishKey()
{
    static const std::vector<uint8_t> key = TwofishRandomBytes(32, 0x2f15);
    return key;
}

// libgcrypt knows only 128- and 256-bit Twofish keys; a 64-bit key here is the 128-bit key of
// its eight bytes and eight zero bytes.
std::vector<uint8_t> TwofishGcryptKey(uint32_t sizeBits)
{
    std::vector<uint8_t> key(TwofishKey().begin(), TwofishKey().begin() + sizeBits / 8);
    key.resize(sizeBits <= 128 ? 16 : 32, 0);
    return key;
}

void VelbrantTwofish(benchmark::State& state, bool encrypt)
{
    const auto sizeBits = static_cast<uint32_t>(state.range(0));
    TVC_twofish cipher;
    cipher.SetupKey(TwofishKey().data(), sizeBits);
    std::vector<uint8_t> data = TwofishRandomBytes(kTwofishBytes, 1);
    for (auto _ : state) {
        uint8_t* p = data.data();
        if (encrypt) {
            for (std::size_t i = 0; i < kTwofishBytes; i += 16)
                cipher.EncryptBlock(p + i, p + i);
        } else {
            for (std::size_t i = 0; i < kTwofishBytes; i += 16)
                cipher.DecryptBlock(p + i, p + i);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTwofishBytes));
}

void GcryptTwofish(benchmark::State& state, bool encrypt)
{
    InitPortableGcrypt();
    const auto sizeBits = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> key = TwofishGcryptKey(sizeBits);
    const int algo = key.size() == 16 ? GCRY_CIPHER_TWOFISH128 : GCRY_CIPHER_TWOFISH;
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, algo, GCRY_CIPHER_MODE_ECB, 0) || gcry_cipher_setkey(h, key.data(), key.size())) {
        state.SkipWithError("libgcrypt refused Twofish");
        gcry_cipher_close(h);
        return;
    }
    std::vector<uint8_t> data = TwofishRandomBytes(kTwofishBytes, 1);
    for (auto _ : state) {
        const gcry_error_t err = encrypt ? gcry_cipher_encrypt(h, data.data(), kTwofishBytes, nullptr, 0)
                                         : gcry_cipher_decrypt(h, data.data(), kTwofishBytes, nullptr, 0);
        if (err) {
            state.SkipWithError("libgcrypt failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    gcry_cipher_close(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kTwofishBytes));
}

void TwofishArgs(benchmark::internal::Benchmark* b)
{
    // 64 bits is what the program keys with; 256 is the cipher's longest key.
    b->ArgName("key_bits")->Arg(64)->Arg(256);
}

} // namespace

BENCHMARK_CAPTURE(VelbrantTwofish, encrypt, true)->Name("twofish_encrypt_1MiB/velbrant")->Apply(TwofishArgs);
BENCHMARK_CAPTURE(GcryptTwofish, encrypt, true)->Name("twofish_encrypt_1MiB/gcrypt")->Apply(TwofishArgs);
BENCHMARK_CAPTURE(VelbrantTwofish, decrypt, false)->Name("twofish_decrypt_1MiB/velbrant")->Apply(TwofishArgs);
BENCHMARK_CAPTURE(GcryptTwofish, decrypt, false)->Name("twofish_decrypt_1MiB/gcrypt")->Apply(TwofishArgs);
