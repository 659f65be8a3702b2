#pragma once
// How much memory the process holds, for soak runs and benchmarks. Zero where the system does not
// say.

#include <cstddef>

namespace engine {

// Bytes of the process resident in memory now.
size_t ResidentBytes();
// The most that was resident at any moment of the run.
size_t PeakResidentBytes();

}  // namespace engine
