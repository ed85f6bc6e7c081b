#pragma once

namespace cl {

// Sets the C library's allocator up for the game; call it first thing, before any thread
// starts. Where the C library is not glibc it does nothing.
//
// One pool for every thread: by default each thread that allocates at the same moment as
// another gets a pool of its own, and memory freed in one pool cannot serve another: the game's
// loader, the sound and a software renderer's drawing threads left the windowed game holding
// several megabytes it no longer used. The game allocates little per frame, so the threads
// hardly ever wait for each other.
//
// Blocks of 128 KB and more always mapped on their own, and handed back when freed. By default
// glibc raises that threshold to the size of each large block freed, up to 32 MB; after a
// level's load freed its files and pictures, the driver's buffers then came from the heap and
// left it holed, 2-3 MB over the windowed game's peak. Few such blocks come and go a frame (one
// every other frame in a car park), so mapping them costs next to nothing.
//
// The heap's free top kept up to 32 MB: fixing the threshold above also fixes the one for
// handing the heap's top back at 128 KB, and the renderer's few megabytes a frame were then
// handed back and faulted in again every frame, a third of a car park's frame time.
void setUpAllocator();

}  // namespace cl
