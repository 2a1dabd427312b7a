#include "password/password.h"

// Every password and every default code is drawn through this table: changing a single entry changes
// the password of every diary on every installation. It must never change.
// Indices 0..61 are the Latin letters and digits, 62..69 punctuation, 70..73 repeat four letters and digits.
const std::array<char, 74> kPasswordAlphabet = {
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S',
    'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
    'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4',
    '5', '6', '7', '8', '9', '!', '#', '%', '+', '-', '?', '@', '_', 'k', 'R', '4', 'w',
};

std::string PasswordFromDigest(const Digest& digest)
{
    std::string password(32, ' ');
    for (std::size_t k = 0; k < password.size(); ++k)
        password[k] = kPasswordAlphabet[digest[k] % kPasswordAlphabet.size()];
    return password;
}

std::string PasswordHexFromDigest(const Digest& digest)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(64);
    for (std::size_t j = 0; j < 32; ++j) {
        hex.push_back(kHex[digest[j] >> 4]);
        hex.push_back(kHex[digest[j] & 0x0F]);
    }
    return hex;
}
