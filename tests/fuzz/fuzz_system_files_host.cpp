// The system files the Linux host reads, all from the input, through
// GetSysInfo and GetProcInfo:
//
//   meminfo \0 cpuinfo \0 osrelease \0 debian_version \0 os-release \0
//   pty/max \0 sched_rr_timeslice_ms \0 sched_rt_period_us \0
//   sched_rt_runtime_us
//
// written to /proc/meminfo, /proc/cpuinfo, /proc/sys/kernel/..., and
// /etc/... of a fixture tree. The records must come out as well-formed
// texts and sizes that agree with one another.

#include <filesystem>
#include <fstream>

#include "dos/linux/linuxhost.h"
#include "fuzz_check.h"
#include "fuzz_roots.h"

namespace {

// Made once per process and removed at its exit.
const dos::LinuxRoots &FixtureRoots() {
  static dos::LinuxRoots roots = [] {
    dos::LinuxRoots r = MakeFixtureRoots("sys", true);
    std::filesystem::create_directories(r.proc + "/sys/kernel/pty");
    return r;
  }();
  return roots;
}

void Put(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool IsProbeText(const CHAR *t, size_t cap, size_t valueLen) {
  return IsTerminated(t, cap) &&
         (std::strcmp(t, "not determined\n") == 0 || std::strlen(t) <= valueLen);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const dos::LinuxRoots &roots = FixtureRoots();
  InputReader in(data, size);
  Put(roots.proc + "/meminfo", in.Field());
  Put(roots.proc + "/cpuinfo", in.Field());
  Put(roots.proc + "/sys/kernel/osrelease", in.Field());
  Put(roots.etc + "/debian_version", in.Field());
  Put(roots.etc + "/os-release", in.Field());
  Put(roots.proc + "/sys/kernel/pty/max", in.Field());
  Put(roots.proc + "/sys/kernel/sched_rr_timeslice_ms", in.Field());
  Put(roots.proc + "/sys/kernel/sched_rt_period_us", in.Field());
  Put(roots.proc + "/sys/kernel/sched_rt_runtime_us", in.Rest());

  dos::Host *before = dos::SetHost(nullptr);
  dos::LinuxHostWithRoots(roots);
  std::memset(&Sys, 0, sizeof Sys);
  std::memset(&Mem, 0, sizeof Mem);
  GetSysInfo();
  GetProcInfo();

  FUZZ_CHECK(IsProbeText(Sys.CSDLevel, sizeof Sys.CSDLevel, 7));
  FUZZ_CHECK(IsProbeText(Sys.KernelRev, sizeof Sys.KernelRev, 15));
  FUZZ_CHECK(Sys.OSVer2 < 10);
  FUZZ_CHECK(Sys.Co87installed == TRUE || Sys.Co87installed == FALSE);
  FUZZ_CHECK(Sys.MachineID <= 255 && Sys.MachineSubID <= 255);
  FUZZ_CHECK(std::strcmp(Mem.PriVariation, "") == 0 ||
             std::strcmp(Mem.PriVariation, "DYNAMIC") == 0 ||
             std::strcmp(Mem.PriVariation, "ABSOLUTE") == 0);
  // One reading of the memory: what is in use never exceeds what there is.
  FUZZ_CHECK(Mem.TotPhysMem >= 0 && Mem.TotResMem >= 0 && Mem.AllProcMem >= 0);
  FUZZ_CHECK(Mem.TotResMem <= Mem.TotPhysMem);
  FUZZ_CHECK(Mem.SharedMem <= Mem.AllProcMem || Mem.AllProcMem == 0);

  dos::ResetLinuxHost();
  dos::SetHost(before);
  return 0;
}
