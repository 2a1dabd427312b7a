// libgcrypt refuses 192-bit Twofish keys, so nettle is the independent oracle for that length.
#if VELBRANT_HAVE_NETTLE
#include "crypto/VCtwofish.h"

#include <gtest/gtest.h>
#include <nettle/twofish.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <random>

TEST(TwofishNettle, AgreesWithNettleOnRandomKeysOfEveryLength)
{
    constexpr uint64_t kSeed = 0x6e6574746c653139;
    std::cout << "[ seed ] 0x" << std::hex << kSeed << std::dec << '\n';
    std::mt19937_64 rng(kSeed);
    for (const unsigned bits : {128u, 192u, 256u}) {
        for (int i = 0; i < 10000; ++i) {
            std::array<uint8_t, 32> key;
            std::array<uint8_t, 16> plain;
            for (auto& b : key)
                b = static_cast<uint8_t>(rng());
            for (auto& b : plain)
                b = static_cast<uint8_t>(rng());

            TVC_twofish ours;
            ours.SetupKey(key.data(), bits);
            std::array<uint8_t, 16> mine;
            ours.EncryptBlock(plain.data(), mine.data());

            twofish_ctx ctx;
            twofish_set_key(&ctx, bits / 8, key.data());
            std::array<uint8_t, 16> theirs;
            twofish_encrypt(&ctx, theirs.size(), theirs.data(), plain.data());
            ASSERT_EQ(mine, theirs) << bits << "-bit key, pair " << i;

            std::array<uint8_t, 16> back;
            ours.DecryptBlock(theirs.data(), back.data());
            ASSERT_EQ(back, plain) << bits << "-bit key, pair " << i;
        }
    }
}
#endif
