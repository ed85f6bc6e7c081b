/*
 * Sets three process-wide malloc limits through glibc's mallopt.
 */
#include "platform/core/Allocator.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cl {

void setUpAllocator() {
#if defined(__GLIBC__)
    // Limits only arenas made later; existing ones would stay.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
#endif
}

}  // namespace cl
