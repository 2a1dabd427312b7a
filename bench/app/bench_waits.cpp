// How long the window's picture commands keep the user waiting, each beside Insert in the same run: the busy cursor
// goes up when a picture has as many pixels as the command works through in about 100 ms, and Insert's figure is
// the one the others are scaled from. The window runs offscreen on a 24-megapixel photograph.

#include "app/VelbrantMainForm.h"
#include "app/dialogs.h"
#include "imageio/imageio.h"
#include "photopictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

struct Photo
{
    QTemporaryDir folder;
    QString path;

    Photo()
    {
        if (!folder.isValid())
            std::abort();
        const Picture picture = PhotoMosaic();
        if (picture.IsEmpty())
            return;
        path = folder.filePath(QStringLiteral("photo.png"));
        if (!SavePicture(picture, path, ImageFormat::Png).ok)
            std::abort();
    }
};

Photo& Shared()
{
    static Photo photo;
    return photo;
}

template <typename T> T* Child(QWidget* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr)
        std::abort();
    return child;
}

// A window with the photograph loaded; every box is answered Yes, every save dialog with out.
struct LoadedWindow
{
    TVelbrantMainForm window;
    QString out;

    explicit LoadedWindow(benchmark::State& state) : out(Shared().folder.filePath(QStringLiteral("out.png")))
    {
        DialogHooks::message = [](MessageKind, const QString&) { return true; };
        DialogHooks::unsaved = [](const QString&) { return UnsavedChoice::Discard; };
        DialogHooks::fileName = [this](const FileDialogRequest& request) {
            return request.mode == FileDialogRequest::Mode::Open ? Shared().path : out;
        };
        if (Shared().path.isEmpty()) {
            state.SkipWithError("the sample photographs of python3-skimage are missing");
            return;
        }
        load();
        Child<QPlainTextEdit>(&window, "OpenText")->setPlainText(QStringLiteral("under the oak by the pond"));
    }
    ~LoadedWindow()
    {
        DialogHooks::message = nullptr;
        DialogHooks::unsaved = nullptr;
        DialogHooks::fileName = nullptr;
    }
    LoadedWindow(const LoadedWindow&) = delete;
    LoadedWindow& operator=(const LoadedWindow&) = delete;

    void load() { Child<QToolButton>(&window, "OpenFileNameBrowse")->click(); }
    void click(const char* button) { Child<QAbstractButton>(&window, button)->click(); }
};

void Report(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * int64_t(PhotoWidth) * PhotoHeight);
}

// Insert into the photograph as loaded, so that no message is in the way.
void Insert(benchmark::State& state)
{
    LoadedWindow w(state);
    if (Shared().path.isEmpty())
        return;
    for (auto _ : state) {
        state.PauseTiming();
        w.load();
        state.ResumeTiming();
        w.click("SteganoInsert");
    }
    Report(state);
}

void Command(benchmark::State& state, const std::function<void(LoadedWindow&)>& prepare,
             const std::function<void(LoadedWindow&)>& command)
{
    LoadedWindow w(state);
    if (Shared().path.isEmpty())
        return;
    if (prepare)
        prepare(w);
    for (auto _ : state)
        command(w);
    Report(state);
}

void ClearToZero(benchmark::State& state)
{
    Command(state, {}, [](LoadedWindow& w) { w.click("ClearToZero"); });
}

void RandomClear(benchmark::State& state)
{
    Command(state, {}, [](LoadedWindow& w) { w.click("RandomClearButton"); });
}

void RandomClearHarder(benchmark::State& state)
{
    Command(
        state, [](LoadedWindow& w) { Child<QCheckBox>(&w.window, "HarderToDetect")->setChecked(true); },
        [](LoadedWindow& w) { w.click("RandomClearButton"); });
}

void CovertRefresh(benchmark::State& state)
{
    Command(state, {}, [](LoadedWindow& w) { w.click("RedPlane"); });
}

void Save(benchmark::State& state)
{
    Command(state, {}, [](LoadedWindow& w) { w.click("ImageSaveAs"); });
}

// With a message of this run the file is read back and searched before it takes its name.
void CheckedSave(benchmark::State& state)
{
    Command(
        state, [](LoadedWindow& w) { w.click("SteganoInsert"); }, [](LoadedWindow& w) { w.click("ImageSaveAs"); });
}

void CovertSave(benchmark::State& state)
{
    Command(state, {}, [](LoadedWindow& w) { w.click("CovertImageSaveAs"); });
}

void Register(const char* name, void (*command)(benchmark::State&))
{
    for (const auto& [side, run] : {std::pair{"velbrant", command}, std::pair{"insert", &Insert}})
        benchmark::RegisterBenchmark((std::string(name) + "/" + side).c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The window needs a display; the offscreen platform paints into memory as a screen would.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // The window remembers some choices in its settings; those of the test mode leave the user's alone.
    QStandardPaths::setTestModeEnabled(true);
    ConfigureImageReaders();
    Register("wait_clear_to_zero_24MP", &ClearToZero);
    Register("wait_random_clear_24MP", &RandomClear);
    Register("wait_random_clear_harder_24MP", &RandomClearHarder);
    Register("wait_covert_refresh_24MP", &CovertRefresh);
    Register("wait_save_png_24MP", &Save);
    Register("wait_checked_save_png_24MP", &CheckedSave);
    Register("wait_covert_save_png_24MP", &CovertSave);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
