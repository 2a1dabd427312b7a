#pragma once

#include <random>

/**
 * The one general-purpose pseudo-random source of a process, the window's and the tool's: pad bytes of
 * Encrypt, the draws of Random clear and of an old message's removal. It starts from the default seed;
 * Random clear reseeds it from the clock.
 */
std::mt19937& GeneralRandomSource();
