// GetKernelRev through the real Linux host: the input is the file
// OS2KRNL in the root of drive C:, a directory of a fixture tree whose
// mount table has that directory as its root file system. The probe
// opens, reads and seeks the real file.

#include <fstream>

#include "dos/linux/linuxhost.h"
#include "fuzz_check.h"
#include "fuzz_roots.h"

namespace {

const std::string_view kTag = "Internal revision";

// Made once per process and removed at its exit.
const dos::LinuxRoots &FixtureRoots() {
  static dos::LinuxRoots roots = MakeFixtureRoots("krnl", true);
  return roots;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const dos::LinuxRoots &roots = FixtureRoots();
  std::string bytes(reinterpret_cast<const char *>(data), size);
  {
    std::ofstream out(roots.fsRoot + "/OS2KRNL", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  dos::Host *before = dos::SetHost(nullptr);
  dos::LinuxHostWithRoots(roots);

  CHAR rev[40];
  std::memset(rev, 0x55, sizeof rev);
  GetKernelRev(rev, "C");

  FUZZ_CHECK(IsTerminated(rev, sizeof rev));
  bool undetermined = std::strcmp(rev, "not determined\n") == 0;
  FUZZ_CHECK(undetermined || std::strlen(rev) <= 15);
  // The file's first tag, wherever it lies, gives the bytes after it, cut
  // at the end of the file and at a zero byte.
  size_t at = bytes.find(kTag);
  std::string want = "not determined\n";
  if (at != std::string::npos) {
    want = bytes.substr(std::min(size, at + 18), 15);
    want = want.substr(0, want.find('\0'));
  }
  FUZZ_CHECK(rev == want);

  dos::ResetLinuxHost();
  dos::SetHost(before);
  return 0;
}
