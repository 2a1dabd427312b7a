#include "photopictures.h"

#include "imageio/imageio.h"
#include "imageio/pngwriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Photos a receiver of our files may well send: the imaging benchmarks' mosaic and desktop wallpapers of 12 to
// 20 megapixels; scale > 1 enlarges a smaller one (Qt's smooth scaling).
struct PhotoSource
{
    const char* name;
    const char* path; // nullptr: the mosaic
    double scale;
};

constexpr PhotoSource Photos[] = {
    {"mosaic_24MP", nullptr, 1.0},
    {"kleiber_20MP", "/usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg", 1.0},
    {"bridge_15MP", "/usr/share/backgrounds/Bridge_by_Sander_Klootwijk.jpg", 1.2},
    {"hubble_14MP", "/usr/lib/python3/dist-packages/skimage/data/hubble_deep_field.jpg", 4.0},
    {"dragonfly_13MP", "/usr/share/backgrounds/Dragonfly_by_Bolly.jpg", 1.0},
    {"sunset_12MP", "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg", 1.0},
};

Picture LoadPhoto(const PhotoSource& source)
{
    if (source.path == nullptr)
        return PhotoMosaic();
    QImage image(QString::fromLatin1(source.path));
    if (image.isNull())
        return {};
    if (source.scale != 1.0)
        image = image.scaledToWidth(int(image.width() * source.scale), Qt::SmoothTransformation);
    return FromQImage(image.convertToFormat(QImage::Format_RGB32));
}

// The zlib stream of a PNG file: its IDAT chunks' data end to end.
std::vector<uint8_t> ImageStream(const QByteArray& file)
{
    std::vector<uint8_t> stream;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
    std::size_t at = 8;
    while (at + 12 <= std::size_t(file.size())) {
        const std::size_t length = (std::size_t(bytes[at]) << 24) | (std::size_t(bytes[at + 1]) << 16) |
                                   (std::size_t(bytes[at + 2]) << 8) | std::size_t(bytes[at + 3]);
        if (at + 12 + length > std::size_t(file.size()))
            break;
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0)
            stream.insert(stream.end(), bytes + at + 8, bytes + at + 8 + length);
        at += length + 12;
    }
    return stream;
}

struct Decompressor
{
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    ~Decompressor() { libdeflate_free_decompressor(d); }
    Decompressor() = default;
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

// One photo at a time, with ImageMagick's default file of it and ours.
struct Subject
{
    const PhotoSource* source = nullptr;
    std::string problem; // why its cases are skipped
    std::size_t rawBytes = 0;
    std::vector<uint8_t> magick;
    int64_t magickFile = 0;
    std::vector<uint8_t> ours;
    int64_t oursFile = 0;
    double saveSeconds = 0;
};

Subject& SubjectFor(const PhotoSource& source)
{
    static std::unique_ptr<Subject> current;
    if (current && current->source == &source)
        return *current;
    current = std::make_unique<Subject>();
    Subject& s = *current;
    s.source = &source;
    const Picture photo = LoadPhoto(source);
    if (photo.IsEmpty()) {
        s.problem = "the photo is missing";
        return s;
    }
    s.rawBytes = std::size_t(photo.Height()) * (std::size_t(photo.Width()) * 3 + 1);
    // ImageMagick's default write, from a BMP so that none of a source file's settings is kept.
    QTemporaryDir folder;
    const QString bmp = folder.filePath(QStringLiteral("photo.bmp"));
    const QString png = folder.filePath(QStringLiteral("photo.png"));
    QProcess convert;
    QFile written(png);
    if (!SavePicture(photo, bmp, ImageFormat::Bmp).ok) {
        s.problem = "the BMP for ImageMagick could not be written";
        return s;
    }
    convert.start(QStringLiteral("convert"), {bmp, png});
    if (!convert.waitForFinished(300000) || convert.exitCode() != 0 || !written.open(QIODevice::ReadOnly)) {
        s.problem = "ImageMagick's convert is missing or failed";
        return s;
    }
    const QByteArray magickBytes = written.readAll();
    s.magick = ImageStream(magickBytes);
    s.magickFile = magickBytes.size();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PictureProblem error;
    const auto start = std::chrono::steady_clock::now();
    if (!WritePng(photo, &buffer, &error)) {
        s.problem = "our PNG writer refused the photo";
        return s;
    }
    s.saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.ours = ImageStream(bytes);
    s.oursFile = bytes.size();
    return s;
}

// Seconds of one inflate of stream into out, or a negative figure when it does not give the photo's rows.
double Inflate(const Decompressor& inflater, const std::vector<uint8_t>& stream, std::vector<uint8_t>& out)
{
    const auto start = std::chrono::steady_clock::now();
    std::size_t produced = 0;
    const libdeflate_result result =
        libdeflate_zlib_decompress(inflater.d, stream.data(), stream.size(), out.data(), out.size(), &produced);
    benchmark::DoNotOptimize(out.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result == LIBDEFLATE_SUCCESS && produced == out.size() ? seconds : -1;
}

void InflateMagick(benchmark::State& state, const PhotoSource* source)
{
    Subject& s = SubjectFor(*source);
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const Decompressor inflater;
    std::vector<uint8_t> out(s.rawBytes);
    for (auto _ : state) {
        const double seconds = Inflate(inflater, s.magick, out);
        if (seconds < 0) {
            state.SkipWithError("ImageMagick's stream does not inflate to the photo's rows");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(s.rawBytes));
    state.counters["file_MB"] = double(s.magickFile) / 1e6;
}

// Ours, with ImageMagick's stream inflated right after it in every iteration, so that both see the same load.
void InflateVelbrant(benchmark::State& state, const PhotoSource* source)
{
    Subject& s = SubjectFor(*source);
    if (!s.problem.empty()) {
        state.SkipWithError(s.problem.c_str());
        return;
    }
    const Decompressor inflater;
    std::vector<uint8_t> out(s.rawBytes);
    double oursTotal = 0;
    double magickTotal = 0;
    for (auto _ : state) {
        const double ours = Inflate(inflater, s.ours, out);
        const double magick = Inflate(inflater, s.magick, out);
        if (ours < 0 || magick < 0) {
            state.SkipWithError("a stream does not inflate to the photo's rows");
            break;
        }
        oursTotal += ours;
        magickTotal += magick;
        state.SetIterationTime(ours);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(s.rawBytes));
    state.counters["file_MB"] = double(s.oursFile) / 1e6;
    state.counters["size_ratio"] = double(s.oursFile) / double(s.magickFile);
    state.counters["time_ratio"] = magickTotal > 0 ? oursTotal / magickTotal : 0;
    state.counters["save_s"] = s.saveSeconds;
}

const bool registered = [] {
    for (const PhotoSource& photo : Photos) {
        const std::string name = std::string("inflate_png_photos_") + photo.name;
        benchmark::RegisterBenchmark((name + "/magick").c_str(), InflateMagick, &photo)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark((name + "/velbrant").c_str(), InflateVelbrant, &photo)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    return true;
}();

} // namespace
