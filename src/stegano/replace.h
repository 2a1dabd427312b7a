#pragma once

#include "imaging/picture.h"
#include "stegano/commands.h"

#include <cstdint>
#include <random>
#include <vector>

/** A message that a quiet extraction finds with one method. */
struct HiddenMessage
{
    SteganoMethod method = SteganoMethod::Naive;
    int64_t bytes = 0;
    int flag = 0;
    KeyMaterial key{}; ///< the key a Random X or Adaptive message was found under
};

/** Every message a load can find in picture: with Naive, and with Random X and Adaptive under randomXKey. */
std::vector<HiddenMessage> FindHiddenMessages(const Picture& picture, const KeyMaterial& randomXKey);

/**
 * As above with Random X and Adaptive under each of randomXKeys in turn, a key given twice tried once: a message hidden
 * under any key the caller knows, not only under the one it is about to use.
 */
std::vector<HiddenMessage> FindHiddenMessages(const Picture& picture, const std::vector<KeyMaterial>& randomXKeys,
                                              ExtractMemo* memo = nullptr);

/**
 * Word indices of the pixels a frame of n message bytes occupies, in writing order; empty
 * when the frame cannot be placed in a picture of this size. For Adaptive, whose changes spread over the whole
 * picture, the pixels of its header: without them its frame is not found.
 */
std::vector<int64_t> FramePixelIndices(int32_t width, int32_t height, SteganoMethod method, const KeyMaterial& key,
                                       int64_t n);

/**
 * The messages of found that an insert of n bytes with method and key would leave partly in
 * place: some pixel of their frame is not one of the new frame's. Random X frames are taken
 * under their own key, the one they were found with.
 */
std::vector<HiddenMessage> MessagesLeftBehind(const std::vector<HiddenMessage>& found, int32_t width, int32_t height,
                                              SteganoMethod method, const KeyMaterial& key, int64_t n);

/** MessagesLeftBehind of the messages FindHiddenMessages finds in picture under key. */
std::vector<HiddenMessage> MessagesInTheWay(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                            int64_t n);

/** As above, looking under key and under each of otherKeys; with memo, no frame it already read is read again. */
std::vector<HiddenMessage> MessagesInTheWay(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                            int64_t n, const std::vector<KeyMaterial>& otherKeys,
                                            ExtractMemo* memo = nullptr);

/**
 * Gives the pixels of the old frames (each under the key it was found with) that the new n-byte
 * frame does not cover random carrier values, as Random clear does: rng reseeded from the clock, one value 0-7 per
 * pixel. The new frame and every other pixel stay as they are. bySteps changes samples by +1 or -1 as Random clear does
 * then, with the same draws and carrier values.
 */
void RemoveMessages(Picture& inserted, const std::vector<HiddenMessage>& old, SteganoMethod method,
                    const KeyMaterial& key, int64_t n, std::mt19937& rng, bool bySteps = false);

/**
 * Adaptive's changes spread over the whole picture, so the old frames go from the picture before it hides, with
 * the new frame's n and method, not from the inserted copy.
 */
constexpr bool RemovesBeforeInsert(SteganoMethod method)
{
    return method == SteganoMethod::Adaptive;
}
