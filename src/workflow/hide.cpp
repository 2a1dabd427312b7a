#include "workflow/hide.h"

#include "crypto/VCblockciphers.h"
#include "crypto/generalrandom.h"
#include "stegano/wipes.h"

#include <exception>
#include <optional>
#include <utility>

void InsertedMessage::Wipe()
{
    SecureWipe(key.data(), key.size());
    SecureWipe(text.data(), text.size());
    text.clear();
}

std::vector<HiddenMessage> MessagesInTheWayOf(const Picture& picture, const HideRequest& request, ExtractMemo* memo)
{
    const InsertedMessage& message = request.message;
    return MessagesInTheWay(picture, message.method, message.key, static_cast<int64_t>(message.text.size()),
                            request.otherKeys, memo);
}

namespace {

InsertOutcome Insert(const Picture* copyOf, Picture* own, const HideRequest& request,
                     const std::vector<HiddenMessage>& inTheWay)
{
    const InsertedMessage& message = request.message;
    const auto n = static_cast<int64_t>(message.text.size());
    // A refused message removes nothing either.
    if (const InsertRefusal refusal = InsertRefusalFor(*copyOf, n, message.method); refusal.Refused()) {
        InsertOutcome outcome;
        outcome.refusal = refusal;
        return outcome;
    }
    Picture cleared;
    if (!inTheWay.empty() && RemovesBeforeInsert(message.method)) {
        // Adaptive's own changes are steps whatever the request says, so the old frames go by steps too.
        if (own == nullptr) {
            cleared = *copyOf;
            own = &cleared;
        }
        RemoveMessages(*own, inTheWay, message.method, message.key, n, GeneralRandomSource(), true);
    }
    std::optional<std::mt19937> steps;
    if (request.harder)
        steps.emplace(FreshStepSource());
    std::mt19937* drawn = steps ? &*steps : nullptr;
    InsertOutcome outcome =
        own != nullptr ? InsertCommand(std::move(*own), message.text, message.flag, message.method, message.key, drawn)
                       : InsertCommand(*copyOf, message.text, message.flag, message.method, message.key, drawn);
    if (outcome.ok && !inTheWay.empty() && !RemovesBeforeInsert(message.method))
        RemoveMessages(outcome.picture, inTheWay, message.method, message.key, n, GeneralRandomSource(),
                       request.harder);
    return outcome;
}

} // namespace

InsertOutcome Hide(Picture&& picture, const HideRequest& request, const std::vector<HiddenMessage>& inTheWay)
{
    return Insert(&picture, &picture, request, inTheWay);
}

InsertOutcome Hide(const Picture& picture, const HideRequest& request, const std::vector<HiddenMessage>& inTheWay)
{
    return Insert(&picture, nullptr, request, inTheWay);
}

std::mt19937 FreshStepSource()
{
    std::seed_seq::result_type entropy[2] = {0, 0};
    try {
        std::random_device device;
        entropy[0] = device();
        entropy[1] = device();
    } catch (const std::exception&) {
        // Without the system's entropy the clock alone still differs from run to run.
    }
    std::seed_seq seeds{entropy[0], entropy[1], static_cast<std::seed_seq::result_type>(ClockSeed())};
    return std::mt19937(seeds);
}
