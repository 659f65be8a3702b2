/*
 * Reads the process's memory use from the Linux /proc files, answering 0 when they can't be read,
 * and sets glibc's threshold for mapping blocks.
 */
#include "engine/core/memory.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace engine {

size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  // statm counts in pages, so the figure is scaled by the page size.
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

size_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return size_t(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
  return 0;
}

bool ReturnLargeBlocks(size_t bytes) {
#if defined(__GLIBC__)
  return mallopt(M_MMAP_THRESHOLD, int(bytes)) == 1;
#else
  (void)bytes;
  return false;
#endif
}

}  // namespace engine
