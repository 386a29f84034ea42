// GetCSDLevel on arbitrary system level file bytes (see fuzz_probe.h).
#include "fuzz_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const ProbeKind kLevel = {
      GetCSDLevel, "C:\\OS2\\INSTALL\\SYSLEVEL.OS2", "SYSLEVEL", 512, 42, 7};
  FuzzProbe(kLevel, data, size);
  return 0;
}
