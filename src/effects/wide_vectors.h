#pragma once
// For the loops that change every byte of a picture, a second build for
// processors with AVX2, chosen once when the program is loaded: twice the
// bytes per instruction, the same bytes out. Builds for other targets (the web
// page among them) compile the portable loop only.
#if defined(__x86_64__) && defined(__ELF__) && !defined(__EMSCRIPTEN__)
#define DROWSMERE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define DROWSMERE_WIDE_VECTORS
#endif
