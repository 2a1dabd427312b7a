// Built with -mbmi2; called only where the processor has it. Built for AVX2 as well, this one block measured slower.
#include "crypto/VCsha512_rounds.h"

#ifdef VELBRANT_SHA512_WIDE
namespace sha512_internal {

void CompressBlockBmi2(uint64_t* hash, const uint8_t* block)
{
    CompressBlockBody(hash, block);
}

} // namespace sha512_internal
#endif
