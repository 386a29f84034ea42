// The choice of drives from mount tables made to be slow: many mount
// points stacked in cycles (each mount's parent is the other), and mount
// points a thousand directories deep. A table of this size is well inside
// what the host reads (16 MiB); its choice must stay a matter of
// milliseconds, as a desktop's few hundred mounts are.
#include <benchmark/benchmark.h>

#include <string>

#include "dos/linux/drives.h"

namespace {

std::string Line(int id, int parent, const std::string &point, const char *type,
                 const std::string &source) {
  return std::to_string(id) + " " + std::to_string(parent) + " 8:" + std::to_string(id % 4096) +
         " / " + point + " rw - " + type + " " + source + " rw\n";
}

// Mount points /m/N, each with two mounts whose parents are each other.
std::string Cycles(int points) {
  std::string t = Line(1, 0, "/", "ext4", "/dev/sda1");
  for (int i = 0; i < points; ++i) {
    std::string point = "/m/" + std::to_string(i);
    int a = 10 + 2 * i, b = a + 1;
    t += Line(a, b, point, "ext4", "/dev/sdx");
    t += Line(b, a, point, "ext4", "/dev/sdy");
  }
  return t;
}

// Mount points a thousand directories down, all made on the root.
std::string Deep(int points) {
  std::string deep;
  for (int d = 0; d < 1000; ++d)
    deep += "/d";
  std::string t = Line(1, 0, "/", "ext4", "/dev/sda1");
  for (int i = 0; i < points; ++i)
    t += Line(10 + i, 1, deep + "/" + std::to_string(i), "ext4", "/dev/sdz");
  return t;
}

void BM_SelectDrives(benchmark::State &state, std::string (*make)(int)) {
  const std::vector<dos::MountEntry> mounts = dos::ParseMountInfo(make((int)state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(dos::SelectDrives(mounts));
  state.SetItemsProcessed(state.iterations() * (int64_t)mounts.size());
}

} // namespace

BENCHMARK_CAPTURE(BM_SelectDrives, cycles, Cycles)
    ->Arg(2000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SelectDrives, deep, Deep)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
