#pragma once

#include "imaging/picture.h"
#include "stegano/commands.h"
#include "stegano/replace.h"

#include <random>
#include <string>
#include <vector>

/** A message as Insert hid it: what a save of the picture is checked against. */
struct InsertedMessage
{
    std::string text; ///< the bytes in the frame
    int flag = kPlainTextMessage;
    SteganoMethod method = SteganoMethod::RandomX;
    KeyMaterial key{};

    /** Overwrites the key and the text before they are let go. */
    void Wipe();
};

struct HideRequest
{
    InsertedMessage message;
    /** Keys besides message.key under which an old message is looked for (OtherKnownKeys). */
    std::vector<KeyMaterial> otherKeys;
    bool harder = false; ///< "Harder to detect": samples stepped by +1 or -1
};

/**
 * The messages picture already holds, under the request's key or any of its other keys, that the new frame would leave
 * partly in place; with memo, no frame it already read is read again. Empty: Hide may go ahead without asking.
 */
std::vector<HiddenMessage> MessagesInTheWayOf(const Picture& picture, const HideRequest& request,
                                              ExtractMemo* memo = nullptr);

/**
 * Hides the request's message in picture, itself written into, after the messages of inTheWay are removed along the
 * walks of the keys they were found under (before the insert or after it, as RemovesBeforeInsert says). The steps of
 * "Harder to detect" come from FreshStepSource. A refusal is the insert's, with no picture.
 */
InsertOutcome Hide(Picture&& picture, const HideRequest& request, const std::vector<HiddenMessage>& inTheWay);

/** As above, into a copy of picture. */
InsertOutcome Hide(const Picture& picture, const HideRequest& request, const std::vector<HiddenMessage>& inTheWay);

/**
 * A source seeded afresh from the system's entropy and the clock: from any fixed seed, the first harder insert of
 * every run would step alike, on every machine.
 */
std::mt19937 FreshStepSource();
