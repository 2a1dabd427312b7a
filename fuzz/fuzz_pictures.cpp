// A picture file as a user may open it: the whole load path of imageio with Qt's readers and our PNG reader, then
// the quiet Extract that every load runs; our PNG reader is also held to Qt's words on the same bytes where Qt's
// reader is right. The first input byte chooses the file name's extension, the rest is the file.

#include "fuzzcommon.h"
#include "imageio/bmpreader.h"
#include "imageio/imageio.h"
#include "imageio/pngreader.h"
#include "stegano/commands.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Every extension a reader is chosen by, some in another case, some without a reader, and none at all.
const char* const kNames[] = {
    "fuzz.png",  "fuzz.bmp", "fuzz.jpg",  "fuzz.jpeg", "fuzz.jpe", "fuzz.jfif",    "fuzz.gif", "fuzz.tif",
    "fuzz.tiff", "fuzz.pbm", "fuzz.pgm",  "fuzz.ppm",  "fuzz.xpm", "fuzz.ico",     "fuzz.cur", "fuzz.icns",
    "fuzz.PNG",  "fuzz.JpG", "fuzz.webp", "fuzz.txt",  "fuzz",     "dir.png/fuzz",
};

// The limit logic reads the limit back, so a smaller one tests the same code while each run stays quick and
// within libFuzzer's memory limit.
constexpr int kFuzzAllocationLimitMB = 16;

// The readers' complaints about broken files would flood the log and slow every run.
void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(DropMessage);
    // Lives as long as the process, as the program's own application object does.
    static QGuiApplication* application = new QGuiApplication(*argc, *argv);
    (void)application;
    ConfigureImageReaders();
    QImageReader::setAllocationLimit(kFuzzAllocationLimitMB);
    return 0;
}

namespace {

// Our PNG reader on the same bytes: whatever it decodes, Qt's reader decodes too, to the same words but where a
// colour key makes Qt's reader load grey and 16-bit RGB pixels wrong.
void CompareWithQtsPngReader(const uint8_t* data, std::size_t size)
{
    const PngReadResult read = ReadPng(data, size, uint64_t{kFuzzAllocationLimitMB} << 20);
    // In its own copy the reader may inflate the chunks apart: the same answer as the whole stream's.
    std::vector<uint8_t> own(data, data + size);
    const PngReadResult inPlace = ReadPngInPlace(own.data(), own.size(), uint64_t{kFuzzAllocationLimitMB} << 20);
    FUZZ_CHECK(inPlace.status == read.status && inPlace.picture == read.picture);
    if (read.status != PngReadStatus::Decoded) {
        FUZZ_CHECK(read.picture.IsEmpty());
        return;
    }
    FUZZ_CHECK(read.picture.Width() == read.header.width && read.picture.Height() == read.header.height);
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage qt = reader.read();
    // Qt's reader forgives some damage our reader refuses, never the other way round.
    FUZZ_CHECK(!qt.isNull());
    const bool colourKey = read.transparency && (read.header.colourType == 0 || read.header.colourType == 2);
    FUZZ_CHECK(colourKey || FromQImage(qt) == read.picture);
}

// And the BMP reader: it takes only whole files, so whatever it decodes Qt's reader decodes too.
void CompareWithQtsBmpReader(const uint8_t* data, std::size_t size)
{
    const BmpReadResult read = ReadBmp(data, size);
    if (read.status != BmpReadStatus::Decoded) {
        FUZZ_CHECK(read.picture.IsEmpty());
        return;
    }
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QImage qt = reader.read();
    FUZZ_CHECK(!qt.isNull());
    FUZZ_CHECK(FromQImage(qt) == read.picture);
}

LoadResult LoadAfterDirt(const QByteArray& file, const QString& name, uint8_t dirt, std::size_t bytes)
{
    {
        std::vector<std::unique_ptr<uint8_t[]>> blocks;
        for (int k = 0; k < 4; ++k) {
            blocks.push_back(std::make_unique<uint8_t[]>(bytes + 64));
            std::memset(blocks.back().get(), dirt, bytes + 64);
        }
    }
    return LoadPictureFromBytes(file, name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return -1;
    CompareWithQtsPngReader(data + 1, size - 1);
    CompareWithQtsBmpReader(data + 1, size - 1);
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    const QByteArray file(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    const LoadResult loaded = LoadAfterDirt(file, name, 0x5A, 1 << 16);
    // A pixel a reader never wrote would keep what the heap held before: decoded again after the heap held other
    // bytes, in blocks of the picture's own size, it would come out different.
    const LoadResult again = LoadAfterDirt(file, name, 0xA5, loaded.picture.PixelCount() * 4);
    FUZZ_CHECK(again.ok == loaded.ok && again.problem == loaded.problem);
    FUZZ_CHECK(again.picture == loaded.picture);
    if (!loaded.ok) {
        FUZZ_CHECK(loaded.picture.IsEmpty());
        FUZZ_CHECK(!loaded.problem.isNone() && loaded.name == name);
        return 0;
    }
    FUZZ_CHECK(loaded.problem.isNone());
    FUZZ_CHECK(!loaded.picture.IsEmpty());
    for (const uint32_t word : loaded.picture.Words())
        FUZZ_CHECK((word & 0xFF000000u) == 0);

    const ExtractOutcome extracted = RunExtract(loaded.picture, fuzz::PictureKey());
    FUZZ_CHECK(!extracted.noPicture);
    FUZZ_CHECK(extracted.share.bytes == static_cast<int64_t>(extracted.text.size()));
    FUZZ_CHECK(extracted.found == !extracted.text.empty());
    return 0;
}
