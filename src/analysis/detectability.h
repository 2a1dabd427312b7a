#pragma once

#include <array>
#include <cstdint>
#include <string>

// How plainly a picture shows that its lowest bits were replaced, by the published detectors
// for that kind of hiding. Works on the working picture's words (blue in bits 0-7, green 8-15,
// red 16-23; the top byte is ignored), rows back to back.

/** What the estimates say, in the words the user reads. */
enum class Verdict { Untouched = 0, Suspected = 1, Sequential = 2 };

/** Channel order in every array: red, green, blue. */
struct Detectability
{
    /** Weighted-stego estimate of the share of samples whose lowest bit was replaced. */
    std::array<double, 3> weightedStego{};
    /** Sample pair analysis estimate of the same share. */
    std::array<double, 3> samplePairs{};
    /**
     * Share of the picture, from its first row, over which the chi-square attack on the pairs
     * of values stays above probability 0.95: a message laid in reading order shows up here.
     * The verdict names it only where the weighted-stego estimate over those rows agrees.
     */
    double sequentialSpan = 0.0;
    Verdict verdict = Verdict::Untouched;
    /** The share the verdict speaks of, from the weighted-stego estimates. */
    double suspectedShare = 0.0;
};

/**
 * All estimates in one pass over the rows; threads 0 uses one per core for large pictures.
 * The figures do not depend on the number of threads.
 */
Detectability AnalyseWords(const uint32_t* words, int32_t width, int32_t height, int threads = 0);

/** The verdict as one sentence, e.g. "A detector would suspect a hidden message (about 30 % of the samples)". */
std::string VerdictSentence(const Detectability& result);

/**
 * The figures in two lines, shares with three decimals, then the verdict on a line of its own:
 * "weighted stego R 0.012 G 0.010 B 0.008\nsample pairs R ..., chi-square span 0.000\n" + sentence.
 */
std::string DetectabilitySummary(const Detectability& result);

/** Upper tail probability of the chi-square distribution with dof degrees of freedom at x. */
double ChiSquareUpperTail(double x, int dof);
