// Writes the seed corpora: texts, states, frames and picture files that the code under test accepts, beside a few
// that it refuses, so that each fuzzer starts on both sides of every check. Run it again when a format changes:
//   fuzz_make_seeds tests/data fuzz/corpus

#include "crypto/VCrijndael.h"
#include "crypto/VCserpent.h"
#include "crypto/VCtwofish.h"
#include "crypto/message.h"
#include "fuzzcommon.h"
#include "imageio/imageio.h"
#include "imageio/pngencoder.h"
#include "password/diary.h"
#include "stegano/commands.h"
#include "support/noisepicture.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_corpus;

void Put(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path folder = g_corpus / target;
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CipherTexts()
{
    TVC_rijndael rijndael;
    TVC_twofish twofish;
    TVC_serpent serpent;
    const std::pair<const char*, TVC_blockcipher128*> ciphers[] = {
        {"rijndael", &rijndael}, {"twofish", &twofish}, {"serpent", &serpent}};
    const std::pair<const char*, std::string> texts[] = {
        {"hello", "Hello"},
        {"one-block", "sixteen bytes!!!"},
        {"lines", "Dear Anna,\nthe meadow is green.\r\nSee you\rsoon, with \xC3\xA4pples and \xE2\x82\xAC."},
        {"long", std::string(200, 'x') + "\tend"},
    };
    std::mt19937 rng(7);
    for (const auto& [cipherName, cipher] : ciphers) {
        for (const auto& [textName, text] : texts) {
            const EncryptOutcome outcome = EncryptMessage(*cipher, fuzz::CipherKey(), text, rng);
            Put("ciphertext", std::string(cipherName) + "-" + textName, outcome.printable);
        }
    }
    const std::string printable = EncryptMessage(rijndael, fuzz::CipherKey(), texts[2].second, rng).printable;
    std::string crlf;
    for (const char c : printable)
        crlf += c == '\r' ? std::string("\r\n  ") : std::string(1, c);
    Put("ciphertext", "rijndael-crlf-spaces", crlf);
    Put("ciphertext", "wrong-size", printable.substr(4));
    Put("ciphertext", "lone-equals", "=");
    Put("ciphertext", "garbage", "!!! not base64 ??? \x01\xFF");
    Put("ciphertext", "short-groups", "QUJDRA==QUI=QQ");
}

void StateTexts()
{
    Put("statetext", "default", JoinStateText(MakeDefaultState("21", "0")));
    DiaryModel diary;
    diary.startUp(fuzz::kStartDayNumber);
    for (const char* box : {"Cold", "Fahrenheit", "UseCalendar", "SeenVelbrant"})
        diary.setChecked(FindPasswordItem(box), true);
    diary.setTemperature(-12);
    diary.setHowMany(3);
    diary.setCommonPhrase("a phrase = with an equals sign");
    diary.setCalendar(46378.5625);
    diary.buildStateText('.');
    const std::string ticked = JoinStateText(diary.stateLines());
    Put("statetext", "ticked", ticked);
    std::string crlf, cr;
    for (const char c : ticked) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    Put("statetext", "ticked-crlf", crlf);
    Put("statetext", "ticked-cr", cr);
    Put("statetext", "bom", "\xEF\xBB\xBF" + ticked.substr(0, 200));
    Put("statetext", "bad-calendar", "[PasswordState]\n_UseCalendar=1\nCalendar=tomorrow\n");
    Put("statetext", "comma-calendar", "[PasswordState]\n_usecalendar=1\nCALENDAR= 46378,25 \n");
    Put("statetext", "odd-values",
        "[PasswordState]\n_Cold=01\n_Temperature=+999\n_HowMany=-5\nCommonPhrase=\n"
        "[x]\n=\n_Cold=1\nCold=\n");
    Put("statetext", "not-utf8", "[PasswordState]\nCommonPhrase=caf\xE9\n");
}

std::string FrameInput(int32_t width, int32_t height, uint8_t options, const std::string& message,
                       const KeyMaterial& key, const Picture& picture)
{
    std::string input;
    input += static_cast<char>(width - 1);
    input += static_cast<char>(height - 1);
    input += static_cast<char>(options);
    input += static_cast<char>(message.size());
    input.append(key.begin(), key.end());
    input += message;
    for (const uint32_t word : picture.Words())
        for (int shift = 0; shift < 32; shift += 8)
            input += static_cast<char>(word >> shift);
    return input;
}

void Frames()
{
    std::mt19937 rng(11);
    KeyMaterial key{};
    for (uint8_t& b : key)
        b = static_cast<uint8_t>(rng());
    struct Case
    {
        const char* name;
        int32_t width, height;
        SteganoMethod method;
        int flag;
        std::string message;
    };
    const Case cases[] = {
        {"naive-hello", 16, 16, SteganoMethod::Naive, 0, "Hello"},
        {"randomx-hello", 24, 20, SteganoMethod::RandomX, 0, "Hello"},
        {"naive-encrypted", 40, 8, SteganoMethod::Naive, 1, std::string(48, '\x9C')},
        {"randomx-full", 64, 64, SteganoMethod::RandomX, 1, std::string(200, 'm')},
        {"naive-nearly-full", 9, 9, SteganoMethod::Naive, 0, std::string(18, 'n')},
    };
    for (const Case& c : cases) {
        const Picture cover = NoisePicture(c.width, c.height, rng, TopByte::Random);
        const InsertOutcome inserted = InsertCommand(cover, c.message, c.flag, c.method, key);
        if (!inserted.ok) {
            std::cerr << c.name << ": insert refused\n";
            continue;
        }
        const uint8_t options = static_cast<uint8_t>((c.method == SteganoMethod::RandomX ? 1 : 0) | c.flag << 1);
        Put("frames", c.name, FrameInput(c.width, c.height, options, "again", key, inserted.picture));
    }
    Put("frames", "noise-1x1", FrameInput(1, 1, 0, "x", key, NoisePicture(1, 1, rng, TopByte::Random)));
    Put("frames", "noise-7x3-randomx", FrameInput(7, 3, 1, "abc", key, NoisePicture(7, 3, rng, TopByte::Random)));
    Put("frames", "zero-key-zero-picture", FrameInput(64, 64, 3, "zero", KeyMaterial{}, Picture(64, 64)));
    // Last, so that the seeds before it keep their draws. Options 6: Adaptive (4), the insert flagged encrypted (2).
    const InsertOutcome adaptive =
        InsertCommand(NoisePicture(40, 40, rng, TopByte::Random), "Hello", 1, SteganoMethod::Adaptive, key);
    if (adaptive.ok)
        Put("frames", "adaptive-hello", FrameInput(40, 40, 6, "again", key, adaptive.picture));
    else
        std::cerr << "adaptive-hello: insert refused\n";
}

std::string PictureBytes(const Picture& picture, ImageFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!WritePicture(picture, &buffer, format).ok)
        return {};
    return bytes.toStdString();
}

std::string Named(uint8_t nameIndex, const std::string& file)
{
    return std::string(1, static_cast<char>(nameIndex)) + file;
}

void Pictures(const fs::path& data)
{
    // Indexes into the name table of fuzz_pictures.cpp.
    const std::pair<const char*, uint8_t> fixtures[] = {
        {"rgb.png", 0},
        {"rgb24.bmp", 1},
        {"photo.jpg", 2},
        {"palette.gif", 6},
        {"rgb.tiff", 8},
        {"mono.pbm", 9},
        {"grey.pgm", 10},
        {"rgb.ppm", 11},
        {"rgb.xpm", 12},
        {"icon.ico", 13},
        {"cursor.cur", 14},
        {"icon.icns", 15},
        {"alpha16.png", 16},
        {"png-named.jpg", 17},
        {"noextension", 20},
        {"too-big-20000x20000.png", 0},
        {"rgb16.png", 0},
        {"grey-trns.png", 0},
        {"rgb16-trns.png", 0},
        {"rgb16-trns-interlaced.png", 0},
        {"rgb-interlaced.png", 0},
    };
    for (const auto& [file, nameIndex] : fixtures) {
        const std::string bytes = ReadFile(data / file);
        if (bytes.empty()) {
            std::cerr << "missing fixture " << (data / file) << '\n';
            continue;
        }
        Put("pictures", file, Named(nameIndex, bytes));
    }
    Put("pictures", "truncated.png", Named(0, ReadFile(data / "truncated.png").substr(0, 300)));

    std::mt19937 rng(13);
    const Picture cover = NoisePicture(20, 12, rng, TopByte::Random);
    const KeyMaterial key = fuzz::PictureKey();
    const InsertOutcome naive = InsertCommand(cover, "found by Naive", 0, SteganoMethod::Naive, key);
    const InsertOutcome randomX = InsertCommand(cover, "found by Random X", 1, SteganoMethod::RandomX, key);
    Put("pictures", "naive-message.png", Named(0, PictureBytes(naive.picture, ImageFormat::Png)));
    Put("pictures", "randomx-message.bmp", Named(1, PictureBytes(randomX.picture, ImageFormat::Bmp)));
    // Our writer's bands, each its own IDAT chunk, as a large picture has them.
    std::string bands;
    PngOptions options;
    options.bandRows = 3;
    PngFailure failure = PngFailure::None;
    if (EncodePng(
            naive.picture,
            [&](const uint8_t* bytes, std::size_t size) {
                bands.append(reinterpret_cast<const char*>(bytes), size);
                return true;
            },
            &failure, options))
        Put("pictures", "own-bands.png", Named(0, bands));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: fuzz_make_seeds TEST_DATA_FOLDER CORPUS_FOLDER\n";
        return 2;
    }
    QCoreApplication application(argc, argv);
    g_corpus = argv[2];
    CipherTexts();
    StateTexts();
    Frames();
    Pictures(argv[1]);
    return 0;
}
