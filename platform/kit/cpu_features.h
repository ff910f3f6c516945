// The processor's vector instructions the kit's drawing loops can use: SSE2 always on x86-64,
// AVX2 where the processor has it (checked once, at start-up).
#pragma once
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define STONESTOMP_AVX2 1

inline const bool haveAvx2 = [] {
    __builtin_cpu_init();  // this may run before the library's own start-up code
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif
