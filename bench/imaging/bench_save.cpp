#include "imageio/imageio.h"
#include "imageio/pngwriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

enum class Kind { Smooth, JpegLike, Noise };

const char* KindName(Kind kind)
{
    switch (kind) {
    case Kind::Smooth:
        return "smooth";
    case Kind::JpegLike:
        return "jpeglike";
    case Kind::Noise:
        return "noise";
    }
    return "?";
}

struct Size
{
    const char* name;
    int32_t width;
    int32_t height;
};

constexpr Size Sizes[] = {{"12MP", 4000, 3000}, {"24MP", 6000, 4000}};

// Diamond-square plasma (as ImageMagick's plasma:fractal draws it) into one channel, with a little sensor-like
// noise on top.
void PlasmaChannel(Picture& picture, int shift, uint32_t seed)
{
    const int32_t side = std::max(picture.Width(), picture.Height());
    int32_t n = 1;
    while (n + 1 < side)
        n *= 2;
    const int32_t size = n + 1;
    std::vector<float> grid(std::size_t(size) * std::size_t(size));
    const auto at = [&](int32_t x, int32_t y) -> float& { return grid[std::size_t(y) * std::size_t(size) + x]; };
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
    at(0, 0) = jitter(random);
    at(n, 0) = jitter(random);
    at(0, n) = jitter(random);
    at(n, n) = jitter(random);
    float amplitude = 1.0f;
    for (int32_t step = n; step > 1; step /= 2, amplitude *= 0.55f) {
        const int32_t half = step / 2;
        for (int32_t y = half; y < size; y += step)
            for (int32_t x = half; x < size; x += step)
                at(x, y) = (at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                            at(x + half, y + half)) /
                               4 +
                           jitter(random) * amplitude;
        for (int32_t y = 0; y < size; y += half)
            for (int32_t x = (y / half) % 2 == 0 ? half : 0; x < size; x += step) {
                float sum = 0;
                int count = 0;
                const auto add = [&](int32_t u, int32_t v) {
                    sum += at(u, v);
                    ++count;
                };
                if (x >= half)
                    add(x - half, y);
                if (x + half < size)
                    add(x + half, y);
                if (y >= half)
                    add(x, y - half);
                if (y + half < size)
                    add(x, y + half);
                at(x, y) = sum / float(count) + jitter(random) * amplitude;
            }
    }
    const auto [low, high] = std::minmax_element(grid.begin(), grid.end());
    const float scale = 255.0f / (*high - *low);
    std::normal_distribution<float> noise(0.0f, 1.5f);
    for (int32_t y = 0; y < picture.Height(); ++y) {
        uint32_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < picture.Width(); ++x) {
            const long v = std::lround((at(x, y) - *low) * scale + noise(random));
            row[x] |= uint32_t(std::clamp(v, 0L, 255L)) << shift;
        }
    }
}

Picture Smooth(const Size& size)
{
    Picture picture(size.width, size.height);
    for (int c = 0; c < 3; ++c)
        PlasmaChannel(picture, 8 * c, 1000u + uint32_t(c));
    return picture;
}

// A camera photo as its JPEG decodes: block edges, ringing, noise smoothed away.
Picture JpegLike(const Size& size)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ToQImage(Smooth(size)).save(&buffer, "JPEG", 85);
    QImage decoded;
    decoded.loadFromData(jpeg, "JPEG");
    return FromQImage(decoded);
}

Picture Noise(const Size& size)
{
    Picture picture(size.width, size.height);
    std::mt19937 random(3);
    for (uint32_t& word : picture.Words())
        word = uint32_t(random()) & 0x00FFFFFFu;
    return picture;
}

// One picture at a time: the cases of a kind and size run one after the other, and six 24-megapixel pictures
// would not all fit a small machine.
struct Subject
{
    Kind kind;
    const Size* size;
    Picture picture;
    QImage image;         // the same pixels as Qt holds them, for the baseline
    int64_t qtBytes = 0;  // from the Qt case, which runs first
    double qtSeconds = 0; // per save
    QByteArray target;    // the QBuffer's storage, grown once
};

Subject& SubjectFor(Kind kind, const Size& size)
{
    static std::unique_ptr<Subject> current;
    if (!current || current->kind != kind || current->size != &size) {
        current.reset();
        auto subject = std::make_unique<Subject>();
        subject->kind = kind;
        subject->size = &size;
        subject->picture = kind == Kind::Smooth ? Smooth(size) : kind == Kind::JpegLike ? JpegLike(size) : Noise(size);
        subject->image = ToQImage(subject->picture);
        // Room for an incompressible file, touched once, so that no case pays for growing the buffer.
        subject->target = QByteArray(qsizetype(size.width) * size.height * 3 + (1 << 20), '\0');
        current = std::move(subject);
    }
    return *current;
}

void Report(benchmark::State& state, const Subject& subject, int64_t fileBytes)
{
    // MB/s of pixels (3 bytes each), the same measure on both sides of a pair.
    state.SetBytesProcessed(state.iterations() * int64_t(subject.size->width) * subject.size->height * 3);
    state.counters["file_MB"] = double(fileBytes) / 1e6;
}

template <class Save> double TimedSaves(benchmark::State& state, Subject& subject, Save save, int64_t* fileBytes)
{
    QBuffer buffer(&subject.target);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        buffer.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (!save(buffer)) {
            state.SkipWithError("the save failed");
            break;
        }
        *fileBytes = buffer.size();
        buffer.close();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void SaveQt(benchmark::State& state, Kind kind, const Size* size)
{
    Subject& subject = SubjectFor(kind, *size);
    int64_t fileBytes = 0;
    subject.qtSeconds = TimedSaves(
        state, subject, [&](QBuffer& buffer) { return subject.image.save(&buffer, "PNG"); }, &fileBytes);
    subject.qtBytes = fileBytes;
    Report(state, subject, fileBytes);
}

void SaveVelbrant(benchmark::State& state, Kind kind, const Size* size)
{
    Subject& subject = SubjectFor(kind, *size);
    const int threads = int(state.range(0));
    int64_t fileBytes = 0;
    const double seconds = TimedSaves(
        state, subject,
        [&](QBuffer& buffer) {
            PictureProblem error;
            return WritePng(subject.picture, &buffer, &error, threads);
        },
        &fileBytes);
    Report(state, subject, fileBytes);
    if (subject.qtBytes > 0) {
        state.counters["size_ratio"] = double(fileBytes) / double(subject.qtBytes);
        state.counters["time_ratio"] = seconds / subject.qtSeconds;
    }
}

const bool registered = [] {
    std::vector<int64_t> threadCounts = {1, 2, int64_t(std::max(1u, std::thread::hardware_concurrency()))};
    std::sort(threadCounts.begin(), threadCounts.end());
    threadCounts.erase(std::unique(threadCounts.begin(), threadCounts.end()), threadCounts.end());
    for (const Size& size : Sizes)
        for (Kind kind : {Kind::Smooth, Kind::JpegLike, Kind::Noise}) {
            const std::string name = std::string("save_png_") + KindName(kind) + "_" + size.name;
            benchmark::RegisterBenchmark((name + "/qt").c_str(), SaveQt, kind, &size)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            auto* velbrant = benchmark::RegisterBenchmark((name + "/velbrant").c_str(), SaveVelbrant, kind, &size);
            velbrant->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
            for (int64_t threads : threadCounts)
                velbrant->Arg(threads);
        }
    return true;
}();

} // namespace
