// Whether this build holds the SSSE3 kernels: only where the processor may be x86, on the same
// condition as text/CMakeLists.txt compiles their sources. Elsewhere the portable loops run.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define FILEMAP_TEXT_SSSE3 1
#else
#define FILEMAP_TEXT_SSSE3 0
#endif
