#include "analysis/detectability.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

struct MeasuredError
{
    double share; // of the largest Random X message
    double error; // P_E of the best trained detector
};

// bench/steganalysis: Random X "Harder to detect" against colour SPAM, the better of its two
// detectors at every payload; median P_E over ten splits of 281 photo tiles by photograph. No
// message is a coin toss.
constexpr MeasuredError kHarderToDetect[] = {
    {0.0, 0.5}, {0.01, 0.269}, {0.02, 0.208}, {0.05, 0.106}, {0.10, 0.057}, {0.30, 0.037},
};

// The same bench and tiles: Adaptive, the better of the two detectors at every payload (colour SPAM up to 5 per
// cent, SPAM per channel beyond).
constexpr MeasuredError kAdaptive[] = {
    {0.0, 0.5}, {0.01, 0.434}, {0.02, 0.397}, {0.03, 0.372}, {0.05, 0.359}, {0.10, 0.318}, {0.30, 0.191},
};

template <std::size_t N> double MeasuredErrorAt(const MeasuredError (&table)[N], double share)
{
    if (!(share > 0.0))
        return table[0].error;
    for (std::size_t k = 1; k < N; ++k) {
        const MeasuredError& low = table[k - 1];
        const MeasuredError& high = table[k];
        if (share <= high.share)
            return low.error + (high.error - low.error) * (share - low.share) / (high.share - low.share);
    }
    // Longer messages were not measured; the detectors only do better on them.
    return table[N - 1].error;
}

// A share as whole per cent; to_chars, as printf's figures would follow the process locale.
std::string WholePercent(double share)
{
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, 100.0 * share, std::chars_format::fixed, 0).ptr};
}

} // namespace

std::string UnjudgeableReason(Unjudgeable reason)
{
    switch (reason) {
    case Unjudgeable::TooSmall:
        return "too small";
    case Unjudgeable::FewLevels:
        return "too few grey levels, as in a palette or 1-bit picture";
    case Unjudgeable::NoStructure:
        return "no structure for the predictor";
    case Unjudgeable::No:
        break;
    }
    return "";
}

std::string DetectabilitySummary(const Detectability& result)
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "weighted stego R %.3f G %.3f B %.3f\nsample pairs R %.3f G %.3f B %.3f, chi-square span %.3f\n",
                  ShownShare(result.weightedStego[0]), ShownShare(result.weightedStego[1]),
                  ShownShare(result.weightedStego[2]), ShownShare(result.samplePairs[0]),
                  ShownShare(result.samplePairs[1]), ShownShare(result.samplePairs[2]), result.sequentialSpan);
    return text + VerdictSentence(result);
}

std::string VerdictSentence(const Detectability& result)
{
    switch (result.verdict) {
    case Verdict::Sequential:
        return "A hidden message starting at the top is plain to see";
    case Verdict::Suspected: {
        char text[128];
        std::snprintf(text, sizeof text,
                      "A detector would suspect a hidden message (about %s %% of the samples by weighted stego, "
                      "%s %% by sample pairs)",
                      WholePercent(result.suspectedShare).c_str(), WholePercent(result.samplePairShare).c_str());
        return text;
    }
    case Verdict::CannotJudge: {
        // One literal each: a sentence joined at run time from two would reach the binary in pieces.
        static const char* const kSentences[] = {
            "Cannot judge this picture",
            "Cannot judge this picture: too small",
            "Cannot judge this picture: too few grey levels, as in a palette or 1-bit picture",
            "Cannot judge this picture: no structure for the predictor",
        };
        const auto reason = static_cast<std::size_t>(result.unjudgeable);
        return reason < std::size(kSentences) ? kSentences[reason] : kSentences[0];
    }
    case Verdict::Untouched:
        break;
    }
    return "Looks like an untouched picture";
}

std::string TrainedDetectorSentence(double shareOfLargest, TrainedAgainst hiding)
{
    const double error = hiding == TrainedAgainst::Adaptive ? MeasuredErrorAt(kAdaptive, shareOfLargest)
                                                            : MeasuredErrorAt(kHarderToDetect, shareOfLargest);
    char text[96];
    std::snprintf(text, sizeof text, "A trained detector would be right about %s %% of the time",
                  WholePercent(1.0 - error).c_str());
    return text;
}
