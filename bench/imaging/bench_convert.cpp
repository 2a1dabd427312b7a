// The conversion of a reader's image (grey, 16-bit, paletted) into the working words: ours goes band by band on the
// calling thread, so that no load waits on a worker thread it may not get; the baseline is Qt's own convertToFormat
// of the whole image, which spreads the work over its thread pool, followed by the same copy into working words.

#include "benchpictures.h"
#include "imageio/imageio.h"

#include <QImage>

#include <map>

#include <benchmark/benchmark.h>

namespace {

const QImage& Source(QImage::Format format)
{
    static const QImage colour = ToQImage(PhotoLike());
    static std::map<QImage::Format, QImage> converted;
    auto it = converted.find(format);
    if (it == converted.end())
        it = converted.emplace(format, colour.convertToFormat(format, Qt::ThresholdDither)).first;
    return it->second;
}

void ConvertVelbrant(benchmark::State& state, QImage::Format format)
{
    const QImage& image = Source(format);
    for (auto _ : state) {
        Picture picture = FromQImage(image);
        benchmark::DoNotOptimize(picture.Words().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(image.width()) * image.height());
}

void ConvertQt(benchmark::State& state, QImage::Format format)
{
    const QImage& image = Source(format);
    for (auto _ : state) {
        const QImage words = image.convertToFormat(QImage::Format_RGB32);
        Picture picture = FromQImage(words);
        benchmark::DoNotOptimize(picture.Words().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(image.width()) * image.height());
}

} // namespace

BENCHMARK_CAPTURE(ConvertVelbrant, grey8, QImage::Format_Grayscale8)
    ->Name("convert_grey8_24MP/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConvertQt, grey8, QImage::Format_Grayscale8)
    ->Name("convert_grey8_24MP/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConvertVelbrant, rgb16, QImage::Format_RGBX64)
    ->Name("convert_rgb16_24MP/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConvertQt, rgb16, QImage::Format_RGBX64)
    ->Name("convert_rgb16_24MP/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConvertVelbrant, indexed8, QImage::Format_Indexed8)
    ->Name("convert_indexed8_24MP/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ConvertQt, indexed8, QImage::Format_Indexed8)
    ->Name("convert_indexed8_24MP/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
