#pragma once

// The window's words for what Insert, Extract, the Method page's figures, the old-message check, the read-back
// check and the wipes report, in the user's language; shares with the locale's decimal point.

#include "stegano/commands.h"
#include "stegano/replace.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

class SteganoWords
{
    Q_DECLARE_TR_FUNCTIONS(SteganoWords)

public:
    static QString methodName(SteganoMethod method);
    /** A share of the carrier bits as a percentage, without the sign. */
    static QString percentage(const CarrierShare& share);

    static QString insertRefusal(const InsertRefusal& refusal);
    static QString inserted(const CarrierShare& share);
    /** The box of a message found; a flag of no kind gets no word. */
    static QString found(int flag, const CarrierShare& share);
    /** Why Extract found nothing: no picture, or no message under the key. */
    static QString nothingFound(const ExtractOutcome& outcome);
    /** The question before Adaptive hides more than it recommends. */
    static QString aboveRecommendedQuestion(int64_t recommended);
    /** The question before Insert removes the old messages in its way. */
    static QString replaceQuestion(const std::vector<HiddenMessage>& old);
    /** The Method page's lines: the picture and what each method holds, then the message's. */
    static QStringList capacity(const CapacityReport& report);
    /** Why the message does not come back from a saved file; empty when it does. */
    static QString readBackProblem(ReadBackProblem problem);
    static QString noImageToClear();
};
