#include "cli/steganowords.h"

#include "stegano/percentage.h"

namespace {

std::string Occupies(const CarrierShare& share)
{
    return "Message occupies " + PercentageText(share.Percentage(), '.') + "% of an image.";
}

} // namespace

std::string MethodNameText(SteganoMethod method)
{
    switch (method) {
    case SteganoMethod::Naive:
        return "Naive";
    case SteganoMethod::RandomX:
        return "Random X";
    case SteganoMethod::Adaptive:
        break;
    }
    return "Adaptive";
}

std::string InsertRefusalText(const InsertRefusal& refusal)
{
    switch (refusal.kind) {
    case InsertRefusal::Kind::None:
        return {};
    case InsertRefusal::Kind::NoPicture:
        return "Please load an image first.";
    case InsertRefusal::Kind::EmptyMessage:
        return "Message is empty. There is nothing to insert into an image.";
    case InsertRefusal::Kind::NotCarried:
        return "This image cannot carry the message with " + MethodNameText(refusal.method) +
               ". Try another image, another message or another method.";
    case InsertRefusal::Kind::TooBig:
        break;
    }
    return "Message is too big to fit into an image: " + std::to_string(refusal.bytes) + " bytes, at most " +
           std::to_string(refusal.largest) + " with " + MethodNameText(refusal.method) + ".";
}

std::string InsertedText(const CarrierShare& share)
{
    return "Message has been successfully inserted.\r" + Occupies(share);
}

std::string FoundText(int flag, const CarrierShare& share)
{
    const char* word = flag == kPlainTextMessage ? "Plaintext" : (flag == kEncryptedMessage ? "Encrypted" : "");
    return std::string("Secret message has been found.\r") + word + " message is " + std::to_string(share.bytes) +
           " bytes long.\r" + Occupies(share);
}

std::string NothingFoundText(const ExtractOutcome& outcome)
{
    return outcome.noPicture ? "Please load an image first."
                             : "Image does not contain any message or a password is required.";
}

std::string AboveRecommendedText(int64_t recommended)
{
    return "The message is longer than the " + std::to_string(recommended) +
           " bytes recommended for Adaptive in this picture: a trained detector could find it.";
}

std::string HiddenMessagesText(const std::vector<HiddenMessage>& messages)
{
    std::string list;
    for (const HiddenMessage& message : messages) {
        if (!list.empty())
            list += "; ";
        list += MethodNameText(message.method) + ", " + std::to_string(message.bytes) + " bytes";
    }
    return list;
}

std::string MessagesInTheWayText(const std::vector<HiddenMessage>& messages)
{
    return "already holds a hidden message (" + HiddenMessagesText(messages) + "); pass --replace to remove it first";
}

std::string ReadBackProblemText(ReadBackProblem problem)
{
    switch (problem) {
    case ReadBackProblem::None:
        return {};
    case ReadBackProblem::NoMessage:
        return "no message is found in it";
    case ReadBackProblem::AnotherMessage:
        break;
    }
    return "it gives back another message";
}

std::string CannotBeReadBackText(const std::string& reason)
{
    return "it cannot be read back (" + reason + ")";
}

std::string StandardOutputMessageLostText(const std::string& problem)
{
    return "was written, but the message does not come back from it: " + problem;
}

std::string NotSavedMessageLostText()
{
    return "not saved: the message does not come back from it: ";
}

std::string NoImageToClearText()
{
    return "There is no image to clear\rPlease load an image first.";
}
