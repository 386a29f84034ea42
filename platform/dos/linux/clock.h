// The monotonic clock the Linux host times its waits and its caches by.
#pragma once

#include <time.h>

#include <cstdint>

namespace dos::lx {

inline int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace dos::lx
