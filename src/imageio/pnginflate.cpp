#include "imageio/pnginflate.h"

#include "imageio/byteorder.h"
#include "imageio/pngdeflate.h"
#include "imageio/pngencoder.h"
#include "imaging/workerthreads.h"

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::size_t kHeaderBytes = 2;
constexpr std::size_t kTrailerBytes = 4;
// A final block of fixed codes holding only its end code: the piece it follows then ends a stream of its own, and a
// piece that does not end on a block boundary fails to end there.
constexpr uint8_t kFinalEmptyBlock[2] = {0x03, 0x00};
constexpr uint8_t kEmptyStoredBlock[4] = {0x00, 0x00, 0xFF, 0xFF};

struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// RFC 1950 §2.2 as libdeflate checks it: deflate, a window of at most 32 KB, no preset dictionary.
bool ZlibHeaderOk(const uint8_t* header)
{
    const unsigned cmf = header[0];
    const unsigned flg = header[1];
    return ((cmf << 8) | flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

// One piece of raw deflate data: from a block boundary, inflated alone into exactly size bytes.
struct Cut
{
    const uint8_t* in = nullptr;
    std::size_t inBytes = 0; // with the final empty block after it, unless it ends the stream itself
    uint64_t outAt = 0;
    uint32_t adler = 1;
};

class PieceRun
{
public:
    PieceRun(std::vector<Cut>& cuts, uint8_t* raw, uint64_t rawBytes) : m_cuts(cuts), m_raw(raw), m_rawBytes(rawBytes)
    {
    }

    // The first piece tells how long every other but the last is.
    bool First(libdeflate_decompressor* inflater)
    {
        std::size_t produced = 0;
        const bool ok = Inflate(inflater, m_cuts.front(), std::size_t(m_rawBytes), &produced) &&
                        uint64_t(produced) * (m_cuts.size() - 1) <= m_rawBytes;
        m_pieceBytes.store(ok ? produced : 0);
        if (!ok)
            m_failed.store(true);
        m_lengthKnown.store(true);
        m_lengthKnown.notify_all();
        return ok;
    }

    void Rest(libdeflate_decompressor* inflater)
    {
        m_lengthKnown.wait(false);
        const uint64_t length = m_pieceBytes.load();
        for (;;) {
            if (m_failed.load(std::memory_order_relaxed))
                return;
            const std::size_t k = m_next.fetch_add(1);
            if (k >= m_cuts.size())
                return;
            Cut& cut = m_cuts[k];
            cut.outAt = k * length;
            const uint64_t size = k + 1 == m_cuts.size() ? m_rawBytes - cut.outAt : length;
            std::size_t produced = 0;
            if (!Inflate(inflater, cut, std::size_t(size), &produced) || produced != size)
                m_failed.store(true);
        }
    }

    [[nodiscard]] bool Failed() const { return m_failed.load(); }
    [[nodiscard]] uint64_t PieceBytes() const { return m_pieceBytes.load(); }

private:
    bool Inflate(libdeflate_decompressor* inflater, Cut& cut, std::size_t room, std::size_t* produced)
    {
        uint8_t* out = m_raw + cut.outAt;
        std::size_t used = 0;
        // A match reaching before the piece's own output is refused: such a stream needs the whole window.
        if (libdeflate_deflate_decompress_ex(inflater, cut.in, cut.inBytes, out, room, &used, produced) !=
                LIBDEFLATE_SUCCESS ||
            used != cut.inBytes)
            return false;
        cut.adler = libdeflate_adler32(1, out, *produced);
        return true;
    }

    std::vector<Cut>& m_cuts;
    uint8_t* const m_raw;
    const uint64_t m_rawBytes;
    std::atomic<bool> m_lengthKnown{false};
    std::atomic<uint64_t> m_pieceBytes{0};
    std::atomic<std::size_t> m_next{1};
    std::atomic<bool> m_failed{false};
};

// Where the pieces are cut, each one's final empty block written after it; none when the data cannot be cut.
bool PlanCuts(const std::vector<PngPiece>& pieces, std::vector<Cut>& cuts, uint32_t* trailer)
{
    // The stream's Adler-32 ends the last piece, or is a piece of its own as our writer makes it.
    std::size_t last = pieces.size() - 1;
    std::size_t lastBytes = 0;
    if (pieces[last].size == kTrailerBytes) {
        *trailer = BigEndian32(pieces[last].data);
        if (last == 0)
            return false;
        lastBytes = pieces[--last].size;
    } else if (pieces[last].size > kTrailerBytes) {
        lastBytes = pieces[last].size - kTrailerBytes;
        *trailer = BigEndian32(pieces[last].data + lastBytes);
    } else {
        return false;
    }
    if (last == 0 || pieces.front().size < kHeaderBytes + sizeof kEmptyStoredBlock ||
        !ZlibHeaderOk(pieces.front().data))
        return false;
    for (std::size_t k = 0; k < last; ++k) {
        const PngPiece& piece = pieces[k];
        if (piece.size < sizeof kEmptyStoredBlock || std::memcmp(piece.data + piece.size - sizeof kEmptyStoredBlock,
                                                                 kEmptyStoredBlock, sizeof kEmptyStoredBlock) != 0)
            return false;
    }
    cuts.resize(last + 1);
    for (std::size_t k = 0; k < last; ++k) {
        const PngPiece& piece = pieces[k];
        std::memcpy(piece.data + piece.size, kFinalEmptyBlock, sizeof kFinalEmptyBlock);
        cuts[k].in = piece.data;
        cuts[k].inBytes = piece.size + sizeof kFinalEmptyBlock;
    }
    cuts[last].in = pieces[last].data;
    cuts[last].inBytes = lastBytes;
    cuts.front().in += kHeaderBytes;
    cuts.front().inBytes -= kHeaderBytes;
    return true;
}

} // namespace

int InflatePngPieces(const std::vector<PngPiece>& pieces, uint8_t* raw, uint64_t rawBytes)
{
    if (pieces.size() < 2)
        return 0;
    try {
        std::vector<Cut> cuts;
        uint32_t trailer = 0;
        if (!PlanCuts(pieces, cuts, &trailer))
            return 0;
        const int threads = std::clamp(AllowedCores(), 1, int(std::min<std::size_t>(cuts.size() - 1, 64)));
        std::vector<std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>> inflaters;
        for (int t = 0; t < threads; ++t) {
            inflaters.emplace_back(libdeflate_alloc_decompressor());
            if (!inflaters.back())
                return 0;
        }
        PieceRun run(cuts, raw, rawBytes);
        {
            ThreadGroup workers;
            // The workers wait for the first piece's length while this thread inflates it.
            if (threads > 1)
                workers.Start(threads - 1, [&](int t) { run.Rest(inflaters[std::size_t(t) + 1].get()); });
            if (run.First(inflaters.front().get()))
                run.Rest(inflaters.front().get());
        }
        if (run.Failed())
            return 0;
        uint32_t adler = cuts.front().adler;
        for (std::size_t k = 1; k < cuts.size(); ++k) {
            const uint64_t length = k + 1 == cuts.size() ? rawBytes - cuts[k].outAt : run.PieceBytes();
            adler = CombineAdler32(adler, cuts[k].adler, std::size_t(length));
        }
        return adler == trailer ? int(cuts.size()) : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
