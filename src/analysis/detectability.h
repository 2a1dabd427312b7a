#pragma once

#include <array>
#include <cstdint>
#include <string>

// How plainly a picture shows that its lowest bits were replaced, by the published detectors
// for that kind of hiding. Works on the working picture's words (blue in bits 0-7, green 8-15,
// red 16-23; the top byte is ignored), rows back to back.

/** What the estimates say, in the words the user reads. */
enum class Verdict { Untouched = 0, Suspected = 1, Sequential = 2, CannotJudge = 3 };

/** Why the estimators cannot speak of a picture: their assumptions do not hold for it. */
enum class Unjudgeable {
    No = 0,
    /** Too few inner samples for an estimate that means anything. */
    TooSmall,
    /** Every channel takes only a few pairs of values, as a palette or a 1-bit picture does. */
    FewLevels,
    /** The neighbours do not predict a sample (noise), or nearly every sample is at 0 or 255. */
    NoStructure,
};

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
    /** Set with Verdict::CannotJudge. */
    Unjudgeable unjudgeable = Unjudgeable::No;
    /** The share the verdict speaks of, from the weighted-stego estimates, in 0..1. */
    double suspectedShare = 0.0;
    /** The same share from the sample pair estimates, in 0..1: weighted stego overstates small payloads. */
    double samplePairShare = 0.0;
};

/** An estimate as a share to show: estimates past 0 or 1 are noise, not shares. */
double ShownShare(double estimate);

/**
 * All estimates in one pass over the rows; threads 0 uses one per core for large pictures.
 * The figures do not depend on the number of threads.
 */
Detectability AnalyseWords(const uint32_t* words, int32_t width, int32_t height, int threads = 0);

/** A share of 0..1 as the whole per cent the verdicts name. */
long WholePercent(double share);

/** The hiding whose measured detection TrainedDetectorRightShare reports. */
enum class TrainedAgainst { HarderToDetect, Adaptive };

/**
 * How often a trained detector is right about a message hidden by +1 or -1 steps ("Harder to detect", or
 * Adaptive) that takes this share of the largest Random X message, from the detector bench
 * (bench/steganalysis): 0.5 for no message, more for longer ones.
 */
double TrainedDetectorRightShare(double shareOfLargest, TrainedAgainst hiding = TrainedAgainst::HarderToDetect);

/** Upper tail probability of the chi-square distribution with dof degrees of freedom at x. */
double ChiSquareUpperTail(double x, int dof);
