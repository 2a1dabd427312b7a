#pragma once

#include <gcrypt.h>

// Portable code meets portable code: libgcrypt's hardware acceleration must be off before
// the library initialises, once per process.
inline void InitPortableGcrypt()
{
    static const bool done = [] {
        gcry_control(GCRYCTL_DISABLE_HWF, "all", nullptr);
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}
