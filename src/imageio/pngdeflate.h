#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// Why the PNG encoder stopped; the save words it.
enum class PngFailure {
    None,
    NoPicture,
    NoMemory,
    NotWritten, ///< the sink refused the data
    BandsOutOfOrder,
    CompressorRoom,
    BandNotJoined,
};

// RFC 1950 §2.2: deflate with a 32 KB window; FLEVEL 2 (default), FCHECK making the pair a multiple of 31.
inline constexpr uint8_t kZlibHeader[2] = {0x78, 0x9C};

[[nodiscard]] uint32_t Adler32(const uint8_t* data, std::size_t size);

// RFC 1950 §8.2 sums of the concatenation of two runs, from the sums of each and the length of the second.
[[nodiscard]] uint32_t CombineAdler32(uint32_t first, uint32_t second, std::size_t secondLength);

struct DeflateLayout
{
    uint64_t lastHeaderBit = 0; // where the last block's BFINAL bit is
    uint64_t endBit = 0;        // just past the last block
    bool final = false;         // the last block closes the stream
};

// Walks a raw deflate stream (RFC 1951 §3.2) block by block without producing its output, up to its final block or
// to a block that ends exactly at the end of the data; false for a stream that is not well formed.
[[nodiscard]] bool ScanDeflate(const uint8_t* data, std::size_t size, DeflateLayout* layout);

// Deflates bands of one zlib stream separately, so that their parts join end to end (as zlib's sync flush does).
class BandDeflater
{
public:
    explicit BandDeflater(int level = 0); // libdeflate's 1 to 12; 0: the encoder's own level; throws std::bad_alloc
    ~BandDeflater();
    BandDeflater(const BandDeflater&) = delete;
    BandDeflater& operator=(const BandDeflater&) = delete;

    // The room Deflate needs for size bytes of input.
    [[nodiscard]] std::size_t Bound(std::size_t size) const;

    // Deflates data from an empty window into out (Bound(size) bytes of room) and returns the part's size. Every
    // band but the last ends on a byte boundary with an empty stored block that does not close the stream; syncBit
    // (if given) is then where that block's header begins, and a reader that sets that bit can inflate the band
    // alone. Returns 0 with failure set when that fails.
    std::size_t Deflate(const uint8_t* data, std::size_t size, bool isLast, uint8_t* out, PngFailure* failure,
                        uint64_t* syncBit = nullptr);

    // Hands over the next piece of a band's input: points *piece at it and returns its size, 0 only past the end.
    using Pieces = std::function<std::size_t(const uint8_t** piece)>;

    // As Deflate for size bytes of input taken piece by piece, with the same output however they are cut.
    std::size_t Deflate(const Pieces& pieces, std::size_t size, bool isLast, uint8_t* out, PngFailure* failure,
                        uint64_t* syncBit = nullptr);

private:
    struct Stream;
    std::unique_ptr<Stream> m_stream;
};
