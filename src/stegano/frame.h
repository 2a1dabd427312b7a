#pragma once

#include "imaging/picture.h"
#include "stegano/stegano.h"

#include <random>
#include <string>

// The frame codec straight on a picture's words: the results of TNaiveStegano and TRandomXStegano on a copy whose
// marks were cleared, without the copy (reading) or the marks (writing).

/** ExtractMessage of a TNaiveStegano attached to picture. */
std::string ReadNaiveFrame(const Picture& picture, uint32_t& flag);

/**
 * InsertMessage of a TNaiveStegano attached to picture. False, with the picture partly written, when the frame
 * does not fit.
 */
bool WriteNaiveFrame(Picture& picture, const uint8_t* bytes, int32_t n, uint32_t flag, std::mt19937* steps = nullptr);

/** ExtractMessage of a TRandomXStegano keyed with key on a copy of picture without marks. */
std::string ReadRandomXFrame(const Picture& picture, const KeyMaterial& key, uint32_t& flag);

/**
 * InsertMessage of a TRandomXStegano keyed with key on picture, whose top bytes must all be 0,
 * followed by ClearMarks. False, with the picture partly written, when the draws ran out. With
 * steps, changed samples are stepped as TStegano::HideBySteps says.
 */
bool WriteRandomXFrame(Picture& picture, const KeyMaterial& key, const uint8_t* bytes, int32_t n, uint32_t flag,
                       std::mt19937* steps = nullptr);
