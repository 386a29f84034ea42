// One start-up's gathering on this machine's real host: the System page's
// collector (with its two file probes), the Memory & Process page's, and
// the drive table twice (once for each drives page).
//
// BM_StartupGathering starts each round with a fresh Linux host, as a new
// process has, so that the mount table and /proc are read anew; the other
// benchmarks run one collector against a host that is already warm.
#include <benchmark/benchmark.h>

#include "dos/linux/linuxhost.h"
#include "info/info.h"

static void BM_StartupGathering(benchmark::State &state) {
  for (auto _ : state) {
    dos::ResetLinuxHost();
    GetSysInfo();
    GetProcInfo();
    GetDiskInfo();
    GetDiskInfo();
    benchmark::DoNotOptimize(Sys);
    benchmark::DoNotOptimize(Mem);
    benchmark::DoNotOptimize(Drv);
  }
}
BENCHMARK(BM_StartupGathering)->Unit(benchmark::kMicrosecond);

static void BM_GetSysInfo(benchmark::State &state) {
  for (auto _ : state) {
    GetSysInfo();
    benchmark::DoNotOptimize(Sys);
  }
}
BENCHMARK(BM_GetSysInfo)->Unit(benchmark::kMicrosecond);

static void BM_GetProcInfo(benchmark::State &state) {
  for (auto _ : state) {
    GetProcInfo();
    benchmark::DoNotOptimize(Mem);
  }
}
BENCHMARK(BM_GetProcInfo)->Unit(benchmark::kMicrosecond);

static void BM_GetDiskInfo(benchmark::State &state) {
  for (auto _ : state) {
    GetDiskInfo();
    benchmark::DoNotOptimize(Drv);
  }
}
BENCHMARK(BM_GetDiskInfo)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
