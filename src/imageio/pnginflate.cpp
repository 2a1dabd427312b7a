#include "imageio/pnginflate.h"

#include "imageio/byteorder.h"
#include "imageio/inflater.h"
#include "imageio/pngdeflate.h"
#include "imageio/pngencoder.h"

#include <libdeflate.h>

#include <algorithm>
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

// RFC 1950 §2.2 as libdeflate checks it: deflate, a window of at most 32 KB, no preset dictionary.
bool ZlibHeaderOk(const uint8_t* header)
{
    const unsigned cmf = header[0];
    const unsigned flg = header[1];
    return ((cmf << 8) | flg) % 31 == 0 && (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (flg & 0x20) == 0;
}

} // namespace

PngPieceInflater::PngPieceInflater(uint8_t* raw, uint64_t rawBytes) : m_raw(raw), m_rawBytes(rawBytes) {}

PngPieceInflater::~PngPieceInflater()
{
    {
        const std::lock_guard lock(m_mutex);
        m_failed = m_failed || !m_finished;
    }
    m_changed.notify_all();
    m_workers.Join();
}

bool PngPieceInflater::Start(int count)
{
    if (count <= 0)
        return false;
    // The first worker starts the others, so that the caller reads on meanwhile; it stops starting them once the
    // pieces are all in, when more would only wait to end.
    return m_workers.Start(1, [this, count](int) {
        ThreadGroup more;
        for (int started = 1; started < count; ++started) {
            {
                const std::lock_guard lock(m_mutex);
                if (m_failed || (m_finished && m_claimed == m_cuts.size()))
                    break;
            }
            if (more.Start(1, [this](int) { Work(); }) == 0)
                break;
        }
        Work();
    }) == 1;
}

bool PngPieceInflater::Add(PngPiece piece)
{
    std::size_t decided = 0;
    bool failed = false;
    {
        const std::lock_guard lock(m_mutex);
        if (m_failed || m_finished)
            return false;
        const std::size_t before = m_cuts.size();
        try {
            m_pieces.push_back(piece);
            // A piece is not the stream's last once a piece longer than an Adler-32 follows it, or any two do.
            const std::size_t n = m_pieces.size();
            while (!m_failed && m_cuts.size() + 1 < n &&
                   (m_pieces[m_cuts.size() + 1].size > kTrailerBytes || m_cuts.size() + 2 < n))
                Decide(m_cuts.size(), false, 0);
        } catch (const std::bad_alloc&) {
            m_failed = true;
        }
        decided = m_cuts.size() - before;
        failed = m_failed;
    }
    // A worker for each piece now ready; every one to end on a failure.
    if (failed)
        m_changed.notify_all();
    else
        for (std::size_t i = 0; i < decided; ++i)
            m_changed.notify_one();
    return !failed;
}

// Under the lock, for the piece after the last one decided.
void PngPieceInflater::Decide(std::size_t k, bool last, std::size_t lastBytes)
{
    const PngPiece& piece = m_pieces[k];
    Cut cut;
    cut.in = piece.data;
    cut.last = last;
    if (k == 0 && (last || piece.size < kHeaderBytes + sizeof kEmptyStoredBlock || !ZlibHeaderOk(piece.data))) {
        m_failed = true;
        return;
    }
    if (last) {
        cut.inBytes = lastBytes;
    } else {
        if (piece.size < sizeof kEmptyStoredBlock || std::memcmp(piece.data + piece.size - sizeof kEmptyStoredBlock,
                                                                 kEmptyStoredBlock, sizeof kEmptyStoredBlock) != 0) {
            m_failed = true;
            return;
        }
        std::memcpy(piece.data + piece.size, kFinalEmptyBlock, sizeof kFinalEmptyBlock);
        cut.inBytes = piece.size + sizeof kFinalEmptyBlock;
    }
    if (k == 0) {
        cut.in += kHeaderBytes;
        cut.inBytes -= kHeaderBytes;
    }
    m_cuts.push_back(cut);
}

void PngPieceInflater::Work()
{
    const Decompressor inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        return; // the other threads, the calling one at least, do the work
    std::unique_lock lock(m_mutex);
    for (;;) {
        // Every piece after the first waits for the first's length, which places it.
        m_changed.wait(lock, [&] {
            return m_failed || (m_claimed < m_cuts.size() && (m_claimed == 0 || m_lengthKnown)) ||
                   (m_finished && m_claimed == m_cuts.size());
        });
        if (m_failed || m_claimed == m_cuts.size())
            return;
        const std::size_t k = m_claimed++;
        const Cut cut = m_cuts[k];
        const uint64_t length = m_pieceBytes;
        lock.unlock();
        // The first piece has room for everything; a middle one exactly the first's length; the last the rest.
        uint64_t outAt = 0;
        uint64_t room = m_rawBytes;
        bool placed = true;
        if (k > 0) {
            const uint64_t before = length == 0 ? UINT64_MAX : m_rawBytes / length;
            placed = cut.last ? k <= before : k < before;
            outAt = placed ? k * length : 0;
            room = cut.last ? m_rawBytes - outAt : length;
        }
        std::size_t used = 0;
        std::size_t produced = 0;
        // A match reaching before the piece's own output is refused: such a stream needs the whole window.
        bool ok = placed &&
                  libdeflate_deflate_decompress_ex(inflater.get(), cut.in, cut.inBytes, m_raw + outAt,
                                                   std::size_t(room), &used, &produced) == LIBDEFLATE_SUCCESS &&
                  used == cut.inBytes && (k == 0 || produced == room);
        const uint32_t adler = ok ? libdeflate_adler32(1, m_raw + outAt, produced) : 1;
        lock.lock();
        if (k == 0) {
            m_pieceBytes = produced;
            m_lengthKnown = true;
        }
        m_cuts[k].adler = adler;
        ++m_inflated;
        m_failed = m_failed || !ok;
        m_changed.notify_all();
    }
}

int PngPieceInflater::Finish()
{
    try {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        // The stream's Adler-32 ends the last piece, or is a piece of its own as our writer makes it.
        const std::size_t n = m_pieces.size();
        std::size_t last = n == 0 ? 0 : n - 1;
        std::size_t lastBytes = 0;
        if (n < 2 || m_pieces[last].size < kTrailerBytes) {
            m_failed = true;
        } else if (m_pieces[last].size == kTrailerBytes) {
            m_trailer = BigEndian32(m_pieces[last].data);
            lastBytes = m_pieces[--last].size;
        } else {
            lastBytes = m_pieces[last].size - kTrailerBytes;
            m_trailer = BigEndian32(m_pieces[last].data + lastBytes);
        }
        while (!m_failed && m_cuts.size() < last)
            Decide(m_cuts.size(), false, 0);
        if (!m_failed)
            Decide(last, true, lastBytes);
    } catch (const std::bad_alloc&) {
        const std::lock_guard lock(m_mutex);
        m_failed = true;
    }
    m_changed.notify_all();
    Work();
    m_workers.Join();
    if (m_failed || m_inflated != m_cuts.size())
        return 0;
    uint32_t adler = m_cuts.front().adler;
    for (std::size_t k = 1; k < m_cuts.size(); ++k) {
        const uint64_t length = m_cuts[k].last ? m_rawBytes - k * m_pieceBytes : m_pieceBytes;
        adler = CombineAdler32(adler, m_cuts[k].adler, std::size_t(length));
    }
    return adler == m_trailer ? int(m_cuts.size()) : 0;
}

int InflatePngPieces(const std::vector<PngPiece>& pieces, uint8_t* raw, uint64_t rawBytes)
{
    if (pieces.size() < 2)
        return 0;
    PngPieceInflater inflater(raw, rawBytes);
    for (const PngPiece& piece : pieces)
        if (!inflater.Add(piece))
            return 0;
    // The pieces are all in: a thread a core, the calling one among them, for no more than there are pieces.
    (void)inflater.Start(std::clamp(AllowedCores(), 1, int(std::min<std::size_t>(pieces.size() - 1, 64))) - 1);
    return inflater.Finish();
}
