// Loading a PNG file: our reader beside Qt's, on a mosaic of real photographs and on a smooth picture, each written
// once by Qt's PNG writer (as most files a user opens come from other programs) and once by ours.

#include "imageio/imageio.h"
#include "imageio/pngreader.h"
#include "photopictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

struct PngFile
{
    QString path;
    int64_t bytes = 0;
};

struct Files
{
    QTemporaryDir folder;
    std::map<std::string, PngFile> byName;

    Files()
    {
        ConfigureImageReaders();
        if (!folder.isValid())
            std::abort();
        const Picture photo = PhotoMosaic();
        const Picture smooth = SmoothGradient();
        for (const auto& [kind, picture] : {std::pair{"photo", &photo}, std::pair{"smooth", &smooth}}) {
            if (picture->IsEmpty())
                continue;
            const QString qtName = folder.filePath(QStringLiteral("%1-qt.png").arg(QLatin1String(kind)));
            const QString ownName = folder.filePath(QStringLiteral("%1-velbrant.png").arg(QLatin1String(kind)));
            if (!ToQImage(*picture).save(qtName, "PNG") || !SavePicture(*picture, ownName, ImageFormat::Png).ok)
                std::abort();
            byName[std::string(kind) + "_qtfile"] = {qtName, QFileInfo(qtName).size()};
            byName[std::string(kind) + "_ourfile"] = {ownName, QFileInfo(ownName).size()};
        }
    }
};

Files& Shared()
{
    static Files files;
    return files;
}

const PngFile* FileFor(benchmark::State& state, const std::string& name)
{
    const auto found = Shared().byName.find(name);
    if (found == Shared().byName.end()) {
        state.SkipWithError("the sample photographs of python3-skimage are missing");
        return nullptr;
    }
    return &found->second;
}

void Report(benchmark::State& state, const PngFile& file)
{
    state.SetBytesProcessed(state.iterations() * int64_t(PhotoWidth) * PhotoHeight * 3);
    state.counters["file_MB"] = double(file.bytes) / 1e6;
}

void LoadVelbrant(benchmark::State& state, std::string name)
{
    const PngFile* file = FileFor(state, name);
    if (file == nullptr)
        return;
    for (auto _ : state) {
        LoadResult result = LoadPicture(file->path);
        if (!result.ok) {
            state.SkipWithError(result.error.toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(result.picture.Words().data());
    }
    Report(state, *file);
}

void LoadQt(benchmark::State& state, std::string name)
{
    const PngFile* file = FileFor(state, name);
    if (file == nullptr)
        return;
    for (auto _ : state) {
        QImageReader reader(file->path);
        QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError(reader.errorString().toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state, *file);
}

} // namespace

BENCHMARK_CAPTURE(LoadVelbrant, photo_qtfile, "photo_qtfile")
    ->Name("load_png_24MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadQt, photo_qtfile, "photo_qtfile")
    ->Name("load_png_24MP_photo/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadVelbrant, smooth_qtfile, "smooth_qtfile")
    ->Name("load_png_24MP_smooth/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadQt, smooth_qtfile, "smooth_qtfile")
    ->Name("load_png_24MP_smooth/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadVelbrant, photo_ourfile, "photo_ourfile")
    ->Name("load_png_24MP_photo_saved_by_velbrant/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadQt, photo_ourfile, "photo_ourfile")
    ->Name("load_png_24MP_photo_saved_by_velbrant/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadVelbrant, smooth_ourfile, "smooth_ourfile")
    ->Name("load_png_24MP_smooth_saved_by_velbrant/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadQt, smooth_ourfile, "smooth_ourfile")
    ->Name("load_png_24MP_smooth_saved_by_velbrant/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
