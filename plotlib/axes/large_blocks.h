// Memory for the large working stores of the 3-D output (the depth-sort
// collection), taken from the system in whole pieces of 2 MiB that it may
// back with large pages: a store of some megabytes then costs a few page
// faults instead of one for every 4 KiB, which on virtual machines is most
// of the time of filling it.
#pragma once

#include <cstddef>

namespace plotlib {

// Bytes a block of at least `bytes` bytes really offers (a whole number of
// pieces less the block's own head).
std::size_t largeBlockRoom(std::size_t bytes);
// A zeroed block with room for at least `bytes` bytes, or null when memory
// runs out.
void* takeLargeBlock(std::size_t bytes);
// Gives a block of takeLargeBlock back; null is nothing.
void giveLargeBlock(void* block);

}  // namespace plotlib
