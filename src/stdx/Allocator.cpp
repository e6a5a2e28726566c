#include "stdx/Allocator.h"

#include <malloc.h>

namespace quarvel::stdx {

void tune_allocator()
{
    // Give memory back only when 256 MiB lie free at the top of the heap, and grow the
    // heap in steps of 64 MiB; large blocks still come from mmap.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Freeing a whole document puts a quarter million small blocks in the fast bins, and the
    // next large request then walks them all; without fast bins they merge as they are freed.
    mallopt(M_MXFAST, 0);
}


void give_back_memory()
{
    malloc_trim(0);
}

}
