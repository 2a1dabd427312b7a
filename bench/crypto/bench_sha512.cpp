#include "crypto/VCsha512.h"

#include "gcrypt_portable.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

std::vector<uint8_t> Message(std::size_t size)
{
    std::vector<uint8_t> m(size);
    for (std::size_t i = 0; i < size; ++i)
        m[i] = static_cast<uint8_t>(i * 131 + 7);
    return m;
}

void Velbrant(benchmark::State& state, std::size_t size)
{
    const std::vector<uint8_t> m = Message(size);
    TVC_sha512 hash;
    Digest digest;
    for (auto _ : state) {
        hash.StartHash();
        hash.HashBytes(m.data(), static_cast<uint32_t>(m.size()));
        hash.FinishHash(digest.data());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void OpenSsl(benchmark::State& state, std::size_t size)
{
    const std::vector<uint8_t> m = Message(size);
    // Fetched once, so each iteration pays for the hash and not for the provider look-up.
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!md || !ctx)
        throw std::runtime_error("OpenSSL has no SHA-512");
    unsigned char digest[64];
    unsigned int len = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, m.data(), m.size());
        EVP_DigestFinal_ex(ctx, digest, &len);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void Gcrypt(benchmark::State& state, std::size_t size)
{
    InitPortableGcrypt();
    const std::vector<uint8_t> m = Message(size);
    gcry_md_hd_t h = nullptr;
    if (gcry_md_open(&h, GCRY_MD_SHA512, 0))
        throw std::runtime_error("libgcrypt has no SHA-512");
    for (auto _ : state) {
        gcry_md_reset(h);
        gcry_md_write(h, m.data(), m.size());
        benchmark::DoNotOptimize(gcry_md_read(h, GCRY_MD_SHA512));
    }
    gcry_md_close(h);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

constexpr std::size_t kKiB = 1024;
constexpr std::size_t kMiB = 1024 * 1024;

} // namespace

BENCHMARK_CAPTURE(Velbrant, sha512_1KiB, kKiB)->Name("sha512_1KiB/velbrant");
BENCHMARK_CAPTURE(OpenSsl, sha512_1KiB, kKiB)->Name("sha512_1KiB/openssl");
BENCHMARK_CAPTURE(Gcrypt, sha512_1KiB, kKiB)->Name("sha512_1KiB/gcrypt");
BENCHMARK_CAPTURE(Velbrant, sha512_1MiB, kMiB)->Name("sha512_1MiB/velbrant");
BENCHMARK_CAPTURE(OpenSsl, sha512_1MiB, kMiB)->Name("sha512_1MiB/openssl");
BENCHMARK_CAPTURE(Gcrypt, sha512_1MiB, kMiB)->Name("sha512_1MiB/gcrypt");
