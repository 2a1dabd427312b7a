#pragma once

// The tool's English for what the picture and detector modules report; figures with ".".

#include "analysis/detectability.h"
#include "imageio/problem.h"

#include <string>

/** Why the detectors cannot judge a picture ("too small"), or "" when they can. */
std::string UnjudgeableText(Unjudgeable reason);

/** The verdict as one sentence, e.g. "A detector would suspect a hidden message (about 30 % of ...)". */
std::string VerdictText(const Detectability& result);

/** "A trained detector would be right about 85 % of the time", for a message of this share of the largest. */
std::string TrainedDetectorText(double shareOfLargest, TrainedAgainst hiding = TrainedAgainst::HarderToDetect);

/** A figure of the detectors with three decimals. */
std::string ShareText(double value);

/** Why a picture could not be loaded, saved or read back, as the reason after its name ("the file is empty"). */
std::string PictureProblemText(const PictureProblem& problem);
