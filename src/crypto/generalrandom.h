#pragma once

#include <random>

/**
 * The one general-purpose pseudo-random source of a process, the window's and the tool's: pad bytes of
 * Encrypt, the step directions of "Harder to detect", the draws of Random clear. It starts from the
 * default seed; Random clear reseeds it from the clock.
 */
std::mt19937& GeneralRandomSource();
