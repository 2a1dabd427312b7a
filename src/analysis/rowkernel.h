#pragma once

// The row kernels run twice as wide on AVX2, chosen at run time; other machines take the portable build.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELBRANT_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define VELBRANT_ROW_KERNEL
#endif
