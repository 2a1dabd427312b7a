// Enciphers the About text into the C++ source of the About data: the program holds no plain copy.
// Usage: velbrant_aboutgen about.txt aboutdata.cpp

#include "crypto/VCrijndael.h"
#include "crypto/VCsha512.h"

#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: velbrant_aboutgen ABOUT.txt OUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velbrant_aboutgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // A zero byte ends the text unless it fills its last block; the filler after it is never shown.
    std::string plain = text;
    if (plain.size() % 16 != 0) {
        plain.push_back('\0');
        std::mt19937 filler; // fixed seed: the same text always gives the same data
        while (plain.size() % 16 != 0)
            plain.push_back(static_cast<char>('!' + filler() % 90));
    }

    const Digest key = CalculateDigest("meadows");
    TVC_rijndael cipher;
    cipher.SetupKey(key.data(), 64);
    std::string data(plain.size(), '\0');
    for (std::size_t off = 0; off < plain.size(); off += 16)
        cipher.EncryptBlock(plain.data() + off, data.data() + off);

    std::ostringstream os;
    os << "// Generated from data/about.txt by velbrant_aboutgen; edit the text there.\n"
       << "#include \"app/aboutdata.h\"\n\n"
       << "const unsigned char kAboutData[] = {";
    for (std::size_t i = 0; i < data.size(); ++i) {
        os << (i % 16 == 0 ? "\n    " : " ") << "0x" << std::hex << std::setw(2) << std::setfill('0')
           << static_cast<unsigned>(static_cast<unsigned char>(data[i])) << ",";
    }
    os << "\n};\n\nconst std::size_t kAboutDataSize = sizeof(kAboutData);\n";

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << os.str();
    if (!out.flush()) {
        std::fprintf(stderr, "velbrant_aboutgen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
