#pragma once

#include <cstddef>

/** The About text, enciphered block by block; see tools/aboutgen.cpp. */
extern const unsigned char kAboutData[];
extern const std::size_t kAboutDataSize;
