#pragma once

namespace cl {

// Keeps every thread's allocations in one pool of the C library's allocator. By default each
// thread that allocates at the same moment as another gets a pool of its own, and memory freed
// in one pool cannot serve another: the game's loader, the sound and a software renderer's
// drawing threads left the windowed game holding several megabytes it no longer used. The game
// allocates little per frame, so the threads hardly ever wait for each other. Call it first
// thing, before any thread starts; where the C library is not glibc it does nothing.
void useOneAllocatorPool();

}  // namespace cl
