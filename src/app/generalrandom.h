#pragma once

#include <random>

// The one general-purpose pseudo-random source of the program: pad bytes of Encrypt, the draws of
// Random clear. It starts from the default seed; only Random clear reseeds it from the clock.
std::mt19937& GeneralRandomSource();
