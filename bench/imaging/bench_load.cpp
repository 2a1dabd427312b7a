// Loading a PNG file: our reader beside Qt's, on a mosaic of real photographs and on a smooth picture, each written
// once by Qt's PNG writer (as most files a user opens come from other programs) and once by ours.

#include "imageio/imageio.h"
#include "imageio/pnginflate.h"
#include "imageio/pngreader.h"
#include "imageio/pngunfilter.h"
#include "imageio/pngwriter.h"
#include "photopictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
            state.SkipWithError("the picture was refused");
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

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The file's IDAT data joined, as a reader must inflate it.
std::vector<uint8_t> JoinedImageData(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    std::vector<uint8_t> joined;
    for (std::size_t pos = 8; pos + 12 <= std::size_t(bytes.size());) {
        const uint32_t length = BigEndian32(data + pos);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            joined.insert(joined.end(), data + pos + 8, data + pos + 8 + length);
        pos += std::size_t{length} + 12;
    }
    return joined;
}

std::vector<uint8_t> JoinedImageData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return JoinedImageData(file.readAll());
}

struct InflaterDeleter
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// What no PNG reader can beat: libdeflate's inflate of the joined image data and a memcpy of the picture's words,
// each into a buffer that stays faulted in from one run to the next.
enum class Floor { Both, Inflate, Copy };

void LoadFloor(benchmark::State& state, std::string name, Floor part)
{
    const PngFile* file = FileFor(state, name);
    if (file == nullptr)
        return;
    const std::vector<uint8_t> joined = JoinedImageData(file->path);
    const std::size_t words = std::size_t(PhotoWidth) * PhotoHeight;
    // Room for the filtered rows of any 8-bit colour type.
    std::vector<uint8_t> raw(words * 4 + std::size_t(PhotoHeight));
    std::vector<uint32_t> from(words, 0x00808080u);
    std::vector<uint32_t> to(words, 0);
    const std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(libdeflate_alloc_decompressor());
    for (auto _ : state) {
        if (part != Floor::Copy) {
            std::size_t produced = 0;
            if (libdeflate_zlib_decompress(inflater.get(), joined.data(), joined.size(), raw.data(), raw.size(),
                                           &produced) != LIBDEFLATE_SUCCESS) {
                state.SkipWithError("the image data does not inflate");
                break;
            }
            benchmark::DoNotOptimize(raw.data());
        }
        if (part != Floor::Inflate) {
            std::memcpy(to.data(), from.data(), words * 4);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
    }
    Report(state, *file);
}

} // namespace

BENCHMARK_CAPTURE(LoadFloor, photo_qtfile, "photo_qtfile", Floor::Both)
    ->Name("load_png_24MP_photo/floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadFloor, photo_qtfile, "photo_qtfile", Floor::Inflate)
    ->Name("load_png_24MP_photo/inflate")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadFloor, photo_qtfile, "photo_qtfile", Floor::Copy)
    ->Name("load_png_24MP_photo/memcpy")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadFloor, photo_ourfile, "photo_ourfile", Floor::Both)
    ->Name("load_png_24MP_photo_saved_by_velbrant/floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(LoadFloor, smooth_qtfile, "smooth_qtfile", Floor::Both)
    ->Name("load_png_24MP_smooth/floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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

// ---- The row filters alone, undone on one thread and on several ----

namespace {

struct FilteredPhoto
{
    std::vector<uint8_t> raw;
    std::size_t rowBytes = 0, bpp = 0;
};

// The inflated rows of the photo as Qt's writer filtered them.
const FilteredPhoto& PhotoRows()
{
    static const FilteredPhoto rows = [] {
        FilteredPhoto photo;
        const auto found = Shared().byName.find("photo_qtfile");
        if (found == Shared().byName.end())
            return photo;
        QFile file(found->second.path);
        if (!file.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray bytes = file.readAll();
        photo.bpp = uint8_t(bytes[25]) == 6 ? 4 : 3;
        photo.rowBytes = std::size_t(PhotoWidth) * photo.bpp;
        const std::vector<uint8_t> joined = JoinedImageData(bytes);
        photo.raw.resize((photo.rowBytes + 1) * std::size_t(PhotoHeight) + kUnfilterSlack);
        const std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(libdeflate_alloc_decompressor());
        if (libdeflate_zlib_decompress(inflater.get(), joined.data(), joined.size(), photo.raw.data(),
                                       photo.raw.size() - kUnfilterSlack, nullptr) != LIBDEFLATE_SUCCESS)
            std::abort();
        return photo;
    }();
    return rows;
}

// The photo's first rows (range 0) on range 1 threads (0: as many as the reader takes on this machine).
void Unfilter(benchmark::State& state)
{
    const FilteredPhoto& photo = PhotoRows();
    if (photo.raw.empty() || !HasColourWordRows()) {
        state.SkipWithError("the sample photographs of python3-skimage or SSSE3 are missing");
        return;
    }
    const std::size_t height = std::size_t(std::min<int64_t>(state.range(0), PhotoHeight));
    int threads = int(state.range(1));
    if (threads == 0)
        threads =
            std::min(UnfilterThreadsFor(PhotoWidth, height), std::max(1, int(std::thread::hardware_concurrency())));
    std::vector<uint32_t> words(std::size_t(PhotoWidth) * height, 0);
    FilteredRows rows;
    rows.raw = photo.raw.data();
    rows.rowBytes = photo.rowBytes;
    rows.bpp = photo.bpp;
    rows.width = std::size_t(PhotoWidth);
    rows.height = height;
    rows.words = words.data();
    rows.colourWords = true;
    for (auto _ : state) {
        uint32_t seen = 0;
        if (!UnfilterPicture(rows, threads, &seen)) {
            state.SkipWithError("a filter byte above 4");
            break;
        }
        benchmark::DoNotOptimize(words.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(words.size()) * 3);
    state.counters["threads"] = threads;
}

} // namespace

// 42 rows are a quarter of a megapixel, 170 one, the whole photo 24.
BENCHMARK(Unfilter)
    ->Name("unfilter_photo/velbrant")
    ->ArgNames({"rows", "threads"})
    ->ArgsProduct({{42, 170, PhotoHeight}, {0, 2, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Unfilter)
    ->Name("unfilter_photo/one_thread")
    ->ArgNames({"rows", "threads"})
    ->ArgsProduct({{42, 170, PhotoHeight}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- The inflate alone: what every receiver of a file pays, by the writer that made it ----

namespace {

struct Stream
{
    std::vector<uint8_t> zlib;
    int64_t fileBytes = 0;
};

struct InflateSubjects
{
    Picture photo = PhotoMosaic();
    Stream qt;
    Stream magick; // empty without ImageMagick's convert
    double magickSeconds = 0;

    InflateSubjects()
    {
        if (photo.IsEmpty())
            return;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!ToQImage(photo).save(&buffer, "PNG"))
            std::abort();
        qt = {JoinedImageData(bytes), bytes.size()};
        // ImageMagick's default PNG write of the same pixels, from a BMP so that nothing of the source's own
        // settings is kept.
        QTemporaryDir folder;
        const QString bmp = folder.filePath(QStringLiteral("photo.bmp"));
        const QString png = folder.filePath(QStringLiteral("photo.png"));
        if (!SavePicture(photo, bmp, ImageFormat::Bmp).ok)
            std::abort();
        QProcess convert;
        convert.start(QStringLiteral("convert"), {bmp, png});
        if (convert.waitForFinished(120000) && convert.exitCode() == 0) {
            QFile file(png);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray written = file.readAll();
                magick = {JoinedImageData(written), written.size()};
            }
        }
    }
};

InflateSubjects& Inflatables()
{
    static InflateSubjects subjects;
    return subjects;
}

// Seconds per inflate of stream into room for the photo's filtered rows.
double TimedInflates(benchmark::State& state, const Stream& stream)
{
    const std::size_t raw = std::size_t(PhotoHeight) * (std::size_t(PhotoWidth) * 3 + 1);
    std::vector<uint8_t> out(raw);
    const std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(libdeflate_alloc_decompressor());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::size_t produced = 0;
        if (libdeflate_zlib_decompress(inflater.get(), stream.zlib.data(), stream.zlib.size(), out.data(), raw,
                                       &produced) != LIBDEFLATE_SUCCESS ||
            produced != raw) {
            state.SkipWithError("the stream does not inflate to the photo's rows");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetBytesProcessed(state.iterations() * int64_t(raw));
    state.counters["file_MB"] = double(stream.fileBytes) / 1e6;
    return elapsed.count() / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void InflateMagick(benchmark::State& state)
{
    InflateSubjects& s = Inflatables();
    if (s.magick.zlib.empty()) {
        state.SkipWithError("the photographs of python3-skimage or ImageMagick's convert are missing");
        return;
    }
    s.magickSeconds = TimedInflates(state, s.magick);
}

void InflateQt(benchmark::State& state)
{
    InflateSubjects& s = Inflatables();
    if (s.qt.zlib.empty()) {
        state.SkipWithError("the sample photographs of python3-skimage are missing");
        return;
    }
    TimedInflates(state, s.qt);
}

// Ours at a level and band length (KiB of filtered rows); the ratios to ImageMagick's file, whose case runs first.
void InflateVelbrant(benchmark::State& state)
{
    InflateSubjects& s = Inflatables();
    if (s.photo.IsEmpty()) {
        state.SkipWithError("the sample photographs of python3-skimage are missing");
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PictureProblem error;
    PngOptions options;
    options.level = int(state.range(0));
    const std::size_t rowBytes = std::size_t(PhotoWidth) * 3 + 1;
    options.bandRows =
        state.range(1) > 0 ? int32_t(std::max<std::size_t>(1, std::size_t(state.range(1)) * 1024 / rowBytes)) : 0;
    const auto encodeStart = std::chrono::steady_clock::now();
    if (!WritePng(s.photo, &buffer, &error, options)) {
        state.SkipWithError("the PNG writer refused the photo");
        return;
    }
    const std::chrono::duration<double> encodeSeconds = std::chrono::steady_clock::now() - encodeStart;
    const Stream stream{JoinedImageData(bytes), bytes.size()};
    const double seconds = TimedInflates(state, stream);
    state.counters["save_s"] = encodeSeconds.count();
    if (!s.magick.zlib.empty() && s.magickSeconds > 0) {
        state.counters["size_ratio"] = double(stream.fileBytes) / double(s.magick.fileBytes);
        state.counters["time_ratio"] = seconds / s.magickSeconds;
    }
}

// Our file's bands inflated apart on the threads the load takes, beside the whole stream on one; both into rows
// that stay faulted in, so that only the inflate is timed.
void InflateOwnBands(benchmark::State& state, bool apart)
{
    const PngFile* file = FileFor(state, "photo_ourfile");
    if (file == nullptr)
        return;
    QFile in(file->path);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray read = in.readAll();
    std::vector<uint8_t> bytes(read.begin(), read.end());
    std::vector<PngPiece> pieces;
    for (std::size_t pos = 8; pos + 12 <= bytes.size();) {
        const uint32_t length = BigEndian32(bytes.data() + pos);
        if (std::memcmp(bytes.data() + pos + 4, "IDAT", 4) == 0)
            pieces.push_back({bytes.data() + pos + 8, length});
        pos += std::size_t{length} + 12;
    }
    const std::vector<uint8_t> joined = JoinedImageData(read);
    const std::size_t rawBytes = std::size_t(PhotoHeight) * (std::size_t(PhotoWidth) * 3 + 1);
    std::vector<uint8_t> raw(rawBytes, 0);
    const std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater(libdeflate_alloc_decompressor());
    for (auto _ : state) {
        std::size_t produced = 0;
        const bool ok = apart ? InflatePngPieces(pieces, raw.data(), rawBytes) > 0
                              : libdeflate_zlib_decompress(inflater.get(), joined.data(), joined.size(), raw.data(),
                                                           rawBytes, &produced) == LIBDEFLATE_SUCCESS;
        if (!ok) {
            state.SkipWithError("our file's image data does not inflate");
            break;
        }
        benchmark::DoNotOptimize(raw.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(rawBytes));
    state.counters["bands"] = double(pieces.size());
}

// A file read into one buffer of its size, in pieces as the reader asks for its bytes, or whole at the first ask.
class FileInBuffer final : public PngFileReader
{
public:
    FileInBuffer(QFile& file, uint8_t* to, std::size_t size, std::size_t piece)
        : m_file(file), m_to(to), m_size(size), m_piece(piece)
    {
    }

    std::size_t ReadUpTo(std::size_t want) override
    {
        while (m_have < want && m_have < m_size) {
            const qint64 n = m_file.read(reinterpret_cast<char*>(m_to + m_have),
                                         qint64(std::min(m_size - m_have, std::max(m_piece, want - m_have))));
            if (n <= 0)
                break;
            m_have += std::size_t(n);
        }
        return m_have;
    }

private:
    QFile& m_file;
    uint8_t* const m_to;
    const std::size_t m_size;
    const std::size_t m_piece;
    std::size_t m_have = 0;
};

// Our 24 MP photo's file decoded while it is read in pieces of 4 MB (piece), each band inflated as soon as it is in,
// beside the same decode of the same buffer after the whole file is read (0): the difference is the overlap alone.
void ReadOwnFile(benchmark::State& state, std::size_t piece)
{
    const PngFile* file = FileFor(state, "photo_ourfile");
    if (file == nullptr)
        return;
    const std::size_t size = std::size_t(file->bytes);
    for (auto _ : state) {
        QFile in(file->path);
        if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            std::abort();
        PixelWords bytes((size + 3) / 4);
        auto* to = reinterpret_cast<uint8_t*>(bytes.data());
        FileInBuffer reader(in, to, size, piece == 0 ? size : piece);
        const std::size_t have = reader.ReadUpTo(8 + 25);
        const PngReadResult read = ReadPngWhileReading(to, have, reader, UINT64_MAX);
        if (read.status != PngReadStatus::Decoded || read.inflatedPieces == 0) {
            state.SkipWithError("our file was not decoded in bands");
            break;
        }
        benchmark::DoNotOptimize(read.picture.Words().data());
    }
    Report(state, *file);
}

} // namespace

BENCHMARK_CAPTURE(ReadOwnFile, pieces, std::size_t{4} << 20)
    ->Name("read_own_png_24MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(ReadOwnFile, whole, std::size_t{0})
    ->Name("read_own_png_24MP_photo/read_first")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InflateOwnBands, apart, true)
    ->Name("inflate_own_bands_24MP_photo/velbrant")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(InflateOwnBands, whole, false)
    ->Name("inflate_own_bands_24MP_photo/whole")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(InflateMagick)->Name("inflate_png_24MP_photo/magick")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InflateQt)->Name("inflate_png_24MP_photo/qt")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InflateVelbrant)
    ->Name("inflate_png_24MP_photo/velbrant")
    ->ArgNames({"level", "band_kb"})
    ->ArgsProduct({{6, 7}, {0, 4096}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
