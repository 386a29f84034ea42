// GetKernelRev on arbitrary kernel file bytes (see fuzz_probe.h).
#include "fuzz_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const ProbeKind kKernel = {
      GetKernelRev, "C:\\OS2KRNL", "Internal revision", 32768, 18, 15};
  FuzzProbe(kKernel, data, size);
  return 0;
}
