#include "imageio/blockpipeline.h"
#include "imageio/bmpreader.h"
#include "imageio/budget.h"
#include "imageio/imageio_internal.h"
#include "imaging/pagewarmer.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace imageio_internal {

std::optional<Decoded> DecodeBmpFast(QIODevice* device, int copies)
{
    auto* file = qobject_cast<QFile*>(device);
    if (file == nullptr) {
        const FileBytes bytes(device);
        BmpLayout layout;
        if (!ReadBmpLayout(bytes.data(), bytes.size(), bytes.size(), &layout))
            return std::nullopt;
        if (PictureProblem refusal = PictureBudgetRefusal(QSize(layout.width, layout.height), 0, copies);
            !refusal.isNone())
            return Refused(std::move(refusal), true);
        BmpReadResult read = ReadBmp(bytes.data(), bytes.size());
        if (read.status == BmpReadStatus::OutOfMemory)
            return Refused(NoMemory(QSize(layout.width, layout.height)), true);
        if (read.status != BmpReadStatus::Decoded)
            return std::nullopt;
        return Decoded{std::move(read.picture), {}, false};
    }
    file->seek(0);
    const QByteArray head = file->read(64);
    BmpLayout layout;
    if (!ReadBmpLayout(reinterpret_cast<const uint8_t*>(head.constData()), std::size_t(head.size()),
                       uint64_t(file->size()), &layout))
        return std::nullopt;
    const QSize size(layout.width, layout.height);
    if (PictureProblem refusal = PictureBudgetRefusal(size, 0, copies); !refusal.isNone())
        return Refused(std::move(refusal), true);
    try {
        Picture picture = Picture::ForDecoding(layout.width, layout.height); // every row is written below
        // A block the size of a core's own cache: the rows are converted while the bytes read are still in it.
        const int32_t rowsAtOnce = int32_t(std::max<std::size_t>(1, (std::size_t(1) << 20) / layout.stride));
        const int32_t blocks = (layout.height + rowsAtOnce - 1) / rowsAtOnce;
        const std::size_t blockBytes = std::size_t(std::min(rowsAtOnce, layout.height)) * layout.stride;
        if (!file->seek(qint64(layout.offset)))
            return std::nullopt;
        const auto rowsIn = [&](int32_t k) { return std::min(rowsAtOnce, layout.height - k * rowsAtOnce); };
        // A file that shrank since its size was read goes to Qt's reader, which refuses what is cut.
        const auto read = [&](int32_t k, uint8_t* block) {
            const qint64 want = qint64(rowsIn(k)) * qint64(layout.stride);
            return file->read(reinterpret_cast<char*>(block), want) == want;
        };
        const auto convert = [&](int32_t k, const uint8_t* block) {
            ConvertBmpRows(layout, k * rowsAtOnce, rowsIn(k), block, picture);
            return true;
        };
        // Declared after the picture, so that it has stopped before a refusal frees the picture.
        PageWarmer warmer;
        picture.WarmPages(warmer, !layout.bottomUp); // the first rows read are the picture's last in a bottom-up file
        // A large file is read on a second thread a block ahead of the conversion.
        bool whole = true;
        if (blocks > 1 && uint64_t(layout.height) * layout.stride >= kPipelineFrom) {
            whole = RunPipelined(blocks, blockBytes, read, convert);
        } else {
            const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(blockBytes);
            for (int32_t k = 0; k < blocks && whole; ++k)
                whole = read(k, block.get()) && convert(k, block.get());
        }
        warmer.Stop();
        if (!whole)
            return std::nullopt;
        return Decoded{std::move(picture), {}, false};
    } catch (const std::bad_alloc&) {
        return Refused(NoMemory(size), true);
    }
}

} // namespace imageio_internal
