// The window's load, as the user waits for it: from the open dialog's answer to the picture shown in the view (the
// working picture, the covert view, the quiet extract and the painting), beside Qt decoding the same file alone.
// The window runs offscreen.

#include "app/VelbrantMainForm.h"
#include "app/dialogs.h"
#include "imageio/imageio.h"
#include "photopictures.h"

#include <QApplication>
#include <QImageReader>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

struct Files
{
    QTemporaryDir folder;
    std::map<std::string, QString> byKind;

    Files()
    {
        if (!folder.isValid())
            std::abort();
        for (const auto& [kind, make] : {std::pair{"photo", &PhotoMosaic}, std::pair{"smooth", &SmoothGradient}}) {
            const Picture picture = make();
            if (picture.IsEmpty())
                continue;
            const QString path = folder.filePath(QStringLiteral("%1.png").arg(QLatin1String(kind)));
            if (!ToQImage(picture).save(path, "PNG"))
                std::abort();
            byKind[kind] = path;
        }
    }
};

Files& Shared()
{
    static Files files;
    return files;
}

const QString* FileFor(benchmark::State& state, const std::string& kind)
{
    const auto found = Shared().byKind.find(kind);
    if (found == Shared().byKind.end()) {
        state.SkipWithError("the sample photographs of python3-skimage are missing");
        return nullptr;
    }
    return &found->second;
}

void Report(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * int64_t(PhotoWidth) * PhotoHeight * 3);
}

void WindowLoad(benchmark::State& state, std::string kind)
{
    const QString* path = FileFor(state, kind);
    if (path == nullptr)
        return;
    TVelbrantMainForm window;
    window.resize(1200, 900);
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("MainNotebook"))
        ->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("SteganographySheet")));
    QApplication::processEvents();
    auto* browse = window.findChild<QToolButton*>(QStringLiteral("OpenFileNameBrowse"));
    auto* view = window.findChild<QLabel*>(QStringLiteral("OpenImage"));
    DialogHooks::fileName = [path](const FileDialogRequest&) { return *path; };
    DialogHooks::message = [&state](MessageKind, const QString& text) {
        state.SkipWithError(text.toUtf8().constData());
        return true;
    };
    for (auto _ : state) {
        browse->click();
        view->repaint(); // the part of the picture the scroll box shows, painted now
        QApplication::processEvents();
    }
    DialogHooks::fileName = nullptr;
    DialogHooks::message = nullptr;
    Report(state);
}

void QtDecode(benchmark::State& state, std::string kind)
{
    const QString* path = FileFor(state, kind);
    if (path == nullptr)
        return;
    for (auto _ : state) {
        QImageReader reader(*path);
        const QImage image = reader.read();
        if (image.isNull()) {
            state.SkipWithError(reader.errorString().toUtf8().constData());
            break;
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    Report(state);
}

} // namespace

BENCHMARK_CAPTURE(WindowLoad, photo, "photo")
    ->Name("window_load_png_24MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(QtDecode, photo, "photo")
    ->Name("window_load_png_24MP_photo/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(WindowLoad, smooth, "smooth")
    ->Name("window_load_png_24MP_smooth/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(QtDecode, smooth, "smooth")
    ->Name("window_load_png_24MP_smooth/qt")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv)
{
    // The window needs a display; the offscreen platform paints into memory as a screen would.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ConfigureImageReaders();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
