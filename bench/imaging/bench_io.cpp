#include "benchpictures.h"
#include "crypto/VCsha512.h"
#include "imageio/imageio.h"
#include "imageio/pngwriter.h"
#include "imageio/readback.h"
#include "imaging/covert.h"
#include "stegano/commands.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

struct Fixture
{
    QTemporaryDir folder;
    Picture picture;
    QImage image; // the same pixels as Qt holds them, for the baselines
    QString png;  // written once, read by both load cases
    int64_t pngBytes = 0;

    Fixture() : picture(PhotoLike()), image(ToQImage(picture)), png(folder.filePath("photo.png"))
    {
        ConfigureImageReaders();
        if (!folder.isValid() || !image.save(png, "PNG"))
            std::abort();
        pngBytes = QFileInfo(png).size();
    }
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void Report(benchmark::State& state, int64_t fileBytes)
{
    // MB/s of decoded pixels (3 bytes each), the same measure for both sides of a pair.
    state.SetBytesProcessed(state.iterations() * int64_t(PhotoWidth) * PhotoHeight * 3);
    state.counters["file_MB"] = double(fileBytes) / 1e6;
}

void LoadVelbrant(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        LoadResult result = LoadPicture(f.png);
        if (!result.ok) {
            state.SkipWithError("the picture was refused");
            break;
        }
        benchmark::DoNotOptimize(result.picture.Words().data());
    }
    Report(state, f.pngBytes);
}

// What a load in the window does: the working picture, the covert view with every plane shown, and the
// quiet extract with both methods (the picture holds no message, so both frames are read to their end).
void LoadEverything(benchmark::State& state)
{
    Fixture& f = Shared();
    // The key of a quiet extract while "Use password" is off, as it is at start.
    const KeyMaterial key = CalculateDigest("meadows");
    for (auto _ : state) {
        LoadResult result = LoadPicture(f.png);
        if (!result.ok) {
            state.SkipWithError("the picture was refused");
            break;
        }
        Picture covert = CovertImageOf(true, true, true, true, result.picture);
        const ExtractOutcome found = RunExtract(result.picture, key);
        benchmark::DoNotOptimize(covert.Words().data());
        benchmark::DoNotOptimize(found.found);
    }
    Report(state, f.pngBytes);
}

void LoadQt(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        QImageReader reader(f.png);
        QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError(reader.errorString().toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state, f.pngBytes);
}

void SaveVelbrant(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString path = f.folder.filePath("saved-velbrant.png");
    for (auto _ : state) {
        const SaveResult result = SavePicture(f.picture, path, ImageFormat::Png);
        if (!result.ok) {
            state.SkipWithError("the picture was refused");
            break;
        }
    }
    Report(state, QFileInfo(path).size());
}

void SaveQt(benchmark::State& state)
{
    Fixture& f = Shared();
    const QString path = f.folder.filePath("saved-qt.png");
    for (auto _ : state) {
        if (!f.image.save(path, "PNG")) {
            state.SkipWithError("QImage::save failed");
            break;
        }
    }
    Report(state, QFileInfo(path).size());
}

// The read-back of a save on its own: our file compared band by band as it is read, beside the whole file through
// the loader into a second picture, as every PNG save compared it before.
struct OwnFile
{
    QByteArray bytes;
    PngLayout layout;

    OwnFile()
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        PictureProblem error;
        if (!WritePng(Shared().picture, &buffer, &error, 0, &layout))
            std::abort();
    }
};

void ReadBack(benchmark::State& state, bool byBands)
{
    static const OwnFile file;
    Fixture& f = Shared();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(file.bytes);
        buffer.open(QIODevice::ReadOnly);
        const PictureProblem problem = PictureReadBackProblem(
            &buffer, f.picture, ImageFormat::Png, QStringLiteral("saved.png"), byBands ? &file.layout : nullptr);
        if (!problem.isNone()) {
            state.SkipWithError("the written file does not give the picture back");
            break;
        }
    }
    Report(state, file.bytes.size());
}

BENCHMARK_CAPTURE(ReadBack, bands, true)
    ->Name("readback_png_24MP/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadBack, loader, false)
    ->Name("readback_png_24MP/loader")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(LoadVelbrant)->Name("load_png_24MP/velbrant")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadQt)->Name("load_png_24MP/qt")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadEverything)->Name("load_everything_png_24MP/velbrant")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadQt)->Name("load_everything_png_24MP/qt")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveVelbrant)->Name("save_png_24MP/velbrant")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SaveQt)->Name("save_png_24MP/qt")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
