#include "crypto/generalrandom.h"

std::mt19937& GeneralRandomSource()
{
    static std::mt19937 source;
    return source;
}
