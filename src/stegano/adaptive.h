#pragma once

#include "imaging/picture.h"
#include "stegano/randomxwalk.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The Adaptive frame. The cover is the lowest bit of every red, green and blue sample, each colour in a keyed
// order of its own (KeyedPermutation, keyed from SHA-512 of a domain text and the key material): green first,
// then red, then blue.
// - Header: the first 512 green samples carry 64 bits through a syndrome-trellis code: the 24-bit length n, the
//   8-bit flag, and the first 4 bytes of SHA-512 of a domain text, the key, the length and the flag.
// - Body: the rest of the cover carries the n bytes and an 8-byte check (SHA-512 of another domain text, the key,
//   the length, the flag and the bytes), bit 0 of each byte first, shared out over segments of about
//   kAdaptiveSegment samples in proportion to their size times their colour's share, each a code of its own
//   (kAdaptiveShares; pictures written before it with kAdaptiveSharesBefore). Where that asks a segment for more
//   bits than it has samples and the code finds no way (pictures of a few more pixels than the header's), in
//   proportion to their size alone.
// A green sample whose bit must change is stepped by +1 or -1, whichever its HILL cost makes cheaper (a random
// way when both cost the same). Where green moved, red and blue move the same way, so that the colour differences
// stay as they were, unless their code wants the bit as it was; elsewhere they step as green does. The cover takes
// at most one message bit for every 4 samples.

/** Green samples of the header, and the bits they carry. */
constexpr int64_t kAdaptiveHeaderSamples = 512;
constexpr int64_t kAdaptiveHeaderBits = 64;
/** Bytes the body adds to the message: its check. */
constexpr int64_t kAdaptiveCheckBytes = 8;
/**
 * The body's bits a sample of each colour carries, in proportion. Green carries most: red and blue follow its
 * changes, which leaves the colour differences as they were, and a change of their own moves those. Chosen on the
 * detector bench (bench/README.md): more for green costs per-channel detection, less costs colour detection.
 */
constexpr uint64_t kAdaptiveShares[3] = {16, 1, 1}; // green, red, blue
/** The shares of pictures written before, which the reader tries when the current ones give no message. */
constexpr uint64_t kAdaptiveSharesBefore[3] = {8, 1, 1};
/**
 * Green's body segments are coded in this many waves, one after the other. A green sample whose four neighbours
 * moved more one way than the other in the waves before costs kAdaptiveClusterDivisor times less to step that way
 * (and is stepped that way): steps that agree leave the differences between neighbours as they were (the
 * clustered modification directions of Li, Wang, Li, Huang 2015).
 */
constexpr std::size_t kAdaptiveWaves = 8;
constexpr float kAdaptiveClusterDivisor = 9.0f;
/** Cover samples a body segment aims at. */
constexpr int64_t kAdaptiveSegment = 16384;
/**
 * Where green moved, red and blue move the same way unless the code wants their bit as it was: keeping it costs
 * this share of the sample's cost.
 */
constexpr float kAdaptiveStayShare = 1.0f;

/** The bytes the body of a W x H picture holds, its check included; 0 when the picture is too small. */
int64_t AdaptiveCapacity(int32_t width, int32_t height);

/** The largest message Adaptive hides in a W x H picture, at most the 24-bit length's 16 777 215 bytes. */
int64_t AdaptiveLargestMessage(int32_t width, int32_t height);

/**
 * Hides the n bytes with flag (0-255) in picture under key. False, with the picture unchanged, when n is 0 or
 * above AdaptiveLargestMessage; false too, with the picture changed, when it would not give the bytes back.
 */
bool WriteAdaptiveFrame(Picture& picture, const KeyMaterial& key, const uint8_t* bytes, int32_t n, uint32_t flag);

/** The pixels of the header's samples, in the order they are read; empty when the picture is too small. */
std::vector<int64_t> AdaptiveHeaderPixels(int32_t width, int32_t height, const KeyMaterial& key);

/** The bytes of an Adaptive frame under key, "" when there is none; flag receives its flag. */
std::string ReadAdaptiveFrame(const Picture& picture, const KeyMaterial& key, uint32_t& flag);
