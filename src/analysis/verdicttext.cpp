#include "analysis/detectability.h"

#include <cstdio>

std::string DetectabilitySummary(const Detectability& result)
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "weighted stego R %.3f G %.3f B %.3f\nsample pairs R %.3f G %.3f B %.3f, chi-square span %.3f\n",
                  result.weightedStego[0], result.weightedStego[1], result.weightedStego[2], result.samplePairs[0],
                  result.samplePairs[1], result.samplePairs[2], result.sequentialSpan);
    return text + VerdictSentence(result);
}

std::string VerdictSentence(const Detectability& result)
{
    switch (result.verdict) {
    case Verdict::Sequential:
        return "A hidden message starting at the top is plain to see";
    case Verdict::Suspected: {
        char text[96];
        std::snprintf(text, sizeof text, "A detector would suspect a hidden message (about %.0f %% of the samples)",
                      100.0 * result.suspectedShare);
        return text;
    }
    case Verdict::Untouched:
        break;
    }
    return "Looks like an untouched picture";
}
