#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// ISO/IEC 15948 (PNG) §5.2
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Fills in the length, the type and the CRC around dataSize bytes of data already at chunk + 8 (§5.3); chunk must
// have room for the 4 CRC bytes after the data.
void SealPngChunk(uint8_t* chunk, const char* type, std::size_t dataSize);

// A whole chunk: length, type, data and CRC.
[[nodiscard]] std::vector<uint8_t> PngChunk(const char* type, const uint8_t* data, std::size_t size);

// The IHDR data of an 8-bit RGB picture without alpha, deflated, filtered adaptively, not interlaced (§11.2.2).
[[nodiscard]] std::array<uint8_t, 13> RgbHeaderData(int32_t width, int32_t height);
