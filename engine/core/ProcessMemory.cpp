/*
 * Multiplies the resident page count from Linux's /proc by the page size: 1000 pages of 4096 bytes
 * give 4096000.
 */
#include "engine/core/ProcessMemory.h"

#include <unistd.h>

#include <cstdio>

namespace engine {

uint64_t residentSetBytes() {
    // /proc/self/statm: total and resident size in pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long total = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &total, &resident);
    std::fclose(f);
    const long page = sysconf(_SC_PAGESIZE);
    // Both numbers must have been read, since resident is the second.
    if (read != 2 || page <= 0) return 0;
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(page);
}

}  // namespace engine
