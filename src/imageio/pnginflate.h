#pragma once

#include "imaging/workerthreads.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// The image data of one PNG file as its IDAT chunks hold it, each piece one chunk's data in the file's own bytes.
struct PngPiece
{
    uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Inflates the zlib stream that the pieces hold joined, when it can be cut where they end: every piece but the one
// holding the stream's end must end on a byte-aligned empty stored block and inflate from an empty window, all but
// the last the same length. The two bytes after each such piece (its chunk's CRC, checked by now) are overwritten.
// Returns how many pieces were inflated on several threads into exactly rawBytes at raw, their Adler-32 checked;
// 0 when the stream cannot be taken so, with raw's contents undefined, for the caller to inflate it whole.
[[nodiscard]] int InflatePngPieces(const std::vector<PngPiece>& pieces, uint8_t* raw, uint64_t rawBytes);

/**
 * InflatePngPieces for pieces that come in one at a time while the file is still being read: each is inflated on a
 * worker as soon as it is known not to be the stream's last, while the caller reads on. Destroying the inflater
 * stops its workers and waits for them.
 */
class PngPieceInflater
{
public:
    PngPieceInflater(uint8_t* raw, uint64_t rawBytes);
    ~PngPieceInflater();
    PngPieceInflater(const PngPieceInflater&) = delete;
    PngPieceInflater& operator=(const PngPieceInflater&) = delete;

    /**
     * Starts up to count workers, one by the caller and the rest by that one; false when not even one could start.
     * Without workers the pieces are inflated in Finish on the calling thread.
     */
    bool Start(int count);

    /** The next piece; false once the stream can no longer be taken apart (then further pieces are ignored). */
    bool Add(PngPiece piece);

    /** No more pieces: as InflatePngPieces returns, every worker done. */
    [[nodiscard]] int Finish();

private:
    // One piece of raw deflate data: from a block boundary, inflated alone.
    struct Cut
    {
        const uint8_t* in = nullptr;
        std::size_t inBytes = 0; // with the final empty block after it, unless it ends the stream itself
        bool last = false;
        uint32_t adler = 1;
    };

    void Work();
    void Decide(std::size_t k, bool last, std::size_t lastBytes);

    uint8_t* const m_raw;
    const uint64_t m_rawBytes;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<PngPiece> m_pieces;
    std::vector<Cut> m_cuts;    // the pieces whose place in the stream is decided, in order
    std::size_t m_claimed = 0;  // cuts taken by a worker
    std::size_t m_inflated = 0; // cuts whose worker is done with them
    bool m_lengthKnown = false;
    uint64_t m_pieceBytes = 0;
    uint32_t m_trailer = 0;
    bool m_finished = false;
    bool m_failed = false;
    ThreadGroup m_workers;
};
