#pragma once

// The tool's English for what Insert, Extract, the old-message check, the read-back check and the wipes report;
// shares with ".". Lines of one message are joined by CR, as the reports split them.

#include "stegano/commands.h"
#include "stegano/replace.h"

#include <string>
#include <vector>

/** "Naive", "Random X" or "Adaptive". */
std::string MethodNameText(SteganoMethod method);

/** "Please load an image first.", "Message is too big to fit into an image: 200 bytes, at most 2 with Naive.", ... */
std::string InsertRefusalText(const InsertRefusal& refusal);

/** The two lines of a message inserted, with the share its frame takes. */
std::string InsertedText(const CarrierShare& share);

/** The three lines of a message found; a flag of no kind gets no word. */
std::string FoundText(int flag, const CarrierShare& share);

/** Why Extract found nothing: no picture, or no message under the key. */
std::string NothingFoundText(const ExtractOutcome& outcome);

/** The warning before Adaptive hides more than it recommends. */
std::string AboveRecommendedText(int64_t recommended);

/** "Naive, 5 bytes; Random X, 12 bytes". */
std::string HiddenMessagesText(const std::vector<HiddenMessage>& messages);

/** A picture that holds a message Insert would leave partly in place, refused without --replace. */
std::string MessagesInTheWayText(const std::vector<HiddenMessage>& messages);

/** "no message is found in it" or "it gives back another message"; "" when the message comes back. */
std::string ReadBackProblemText(ReadBackProblem problem);

/** Why written bytes give no message back when they do not even load. */
std::string CannotBeReadBackText(const std::string& reason);

/** Standard output's PNG, checked before it goes out, does not give the message back: why. */
std::string StandardOutputMessageLostText(const std::string& problem);

/** What OUT is told, before the reason, when the file written for it does not give the message back. */
std::string NotSavedMessageLostText();

/** A wipe without a picture. */
std::string NoImageToClearText();
