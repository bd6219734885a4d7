#pragma once
// The process's own memory use: its resident set (the pages it holds in RAM), in bytes. 0 where
// the system does not tell.

#include <cstdint>

namespace engine {

uint64_t residentSetBytes();

}  // namespace engine
