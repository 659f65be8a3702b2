#pragma once
// How much memory the process holds, for soak runs and benchmarks. Zero where the system does not
// say.

#include <cstddef>

namespace engine {

// Bytes of the process resident in memory now.
size_t ResidentBytes();
// The most that was resident at any moment of the run.
size_t PeakResidentBytes();
// From now on blocks of `bytes` and more come straight from the system and go back to it when
// freed. (Left to itself the C library raises that line to the largest block freed so far and
// keeps the freed pages of later large blocks for reuse.) False where it has no such setting.
bool ReturnLargeBlocks(size_t bytes);

}  // namespace engine
