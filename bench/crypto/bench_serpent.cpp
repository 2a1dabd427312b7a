#include "crypto/VCserpent.h"
#include "gcrypt_portable.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::size_t kBytes = 1 << 20;

std::vector<uint8_t> RandomBytes(std::size_t n, uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(rng());
    return b;
}

// The 256-bit key that libgcrypt must be given to run the same cipher as a short key here:
// the key's whole bytes, a 1 bit right after them, zeros.
std::vector<uint8_t> FullKey(const std::vector<uint8_t>& key, uint32_t sizeBits)
{
    std::vector<uint8_t> full(32, 0);
    std::copy_n(key.begin(), sizeBits / 8, full.begin());
    if (sizeBits < 256)
        full[sizeBits / 8] = 0x01;
    return full;
}

const std::vector<uint8_t>& Key()
{
    static const std::vector<uint8_t> key = RandomBytes(32, 0xbe9c);
    return key;
}

void VelbrantSerpent(benchmark::State& state, bool encrypt)
{
    const auto sizeBits = static_cast<uint32_t>(state.range(0));
    TVC_serpent cipher;
    cipher.SetupKey(Key().data(), sizeBits);
    std::vector<uint8_t> data = RandomBytes(kBytes, 1);
    for (auto _ : state) {
        uint8_t* p = data.data();
        if (encrypt) {
            for (std::size_t i = 0; i < kBytes; i += 16)
                cipher.EncryptBlock(p + i, p + i);
        } else {
            for (std::size_t i = 0; i < kBytes; i += 16)
                cipher.DecryptBlock(p + i, p + i);
        }
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void GcryptSerpent(benchmark::State& state, bool encrypt)
{
    InitPortableGcrypt();
    const auto sizeBits = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> key = FullKey(Key(), sizeBits);
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_SERPENT256, GCRY_CIPHER_MODE_ECB, 0) ||
        gcry_cipher_setkey(h, key.data(), key.size())) {
        state.SkipWithError("libgcrypt refused Serpent");
        return;
    }
    std::vector<uint8_t> data = RandomBytes(kBytes, 1);
    for (auto _ : state) {
        const gcry_error_t err = encrypt ? gcry_cipher_encrypt(h, data.data(), kBytes, nullptr, 0)
                                         : gcry_cipher_decrypt(h, data.data(), kBytes, nullptr, 0);
        if (err) {
            state.SkipWithError("libgcrypt failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    gcry_cipher_close(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}

void Args(benchmark::internal::Benchmark* b)
{
    // 64 bits is what the program keys with; 256 is the cipher's full key.
    b->ArgName("key_bits")->Arg(64)->Arg(256);
}

} // namespace

BENCHMARK_CAPTURE(VelbrantSerpent, encrypt, true)->Name("serpent_encrypt_1MiB/velbrant")->Apply(Args);
BENCHMARK_CAPTURE(GcryptSerpent, encrypt, true)->Name("serpent_encrypt_1MiB/gcrypt")->Apply(Args);
BENCHMARK_CAPTURE(VelbrantSerpent, decrypt, false)->Name("serpent_decrypt_1MiB/velbrant")->Apply(Args);
BENCHMARK_CAPTURE(GcryptSerpent, decrypt, false)->Name("serpent_decrypt_1MiB/gcrypt")->Apply(Args);
