// The boot-drive file probes on arbitrary file bytes, through the real
// Dos entry points and a scripted host:
//
//   byte 0      how the host misbehaves: bits 0-1 select
//                 0 nothing, 1 the Nth read fails, 2 the Nth seek fails,
//                 3 every read is short (at most 1 + 37 x bits 2-7 bytes);
//               bits 2-3 give N - 1
//   the rest    the file's bytes
#pragma once

#include "fuzz_check.h"
#include "scripted_host.h"

struct ProbeKind {
  void (*Probe)(CHAR *dest, const CHAR *drv);
  const char *Path;
  std::string_view Tag;
  size_t Chunk;
  size_t ValueStart;
  size_t ValueLen;
};

inline void FuzzProbe(const ProbeKind &k, const uint8_t *data, size_t size) {
  InputReader in(data, size);
  uint8_t how = in.Byte();
  std::string bytes = in.Rest();

  ScriptedHost host;
  ScopedHost use(host);
  ScriptedHost::File &f = host.AddFile(k.Path, bytes);
  unsigned nth = 1 + ((how >> 2) & 3);
  switch (how & 3) {
  case 1:
    f.failReadAt = nth;
    break;
  case 2:
    f.failSeekAt = nth;
    break;
  case 3:
    f.maxRead = 1 + 37u * (how >> 2);
    break;
  }

  CHAR dest[40];
  std::memset(dest, 0x55, sizeof dest);
  k.Probe(dest, "C");

  FUZZ_CHECK(IsTerminated(dest, sizeof dest));
  bool undetermined = std::strcmp(dest, "not determined\n") == 0;
  FUZZ_CHECK(undetermined || std::strlen(dest) <= k.ValueLen);
  FUZZ_CHECK(host.OpenHandles() == 0); // closed again, whatever happened

  // The chunks overlap by the tag's length, so the file's first tag is
  // found wherever it lies; its value is the bytes after it, cut at the
  // end of the file and at a zero byte. A host that reads and seeks
  // without fault gives exactly that; one whose read or seek fails gives
  // that or "not determined", never another text.
  size_t at = bytes.find(k.Tag);
  std::string want = "not determined\n";
  if (at != std::string::npos) {
    size_t from = std::min(bytes.size(), at + k.ValueStart);
    want = bytes.substr(from, k.ValueLen);
    want = want.substr(0, want.find('\0'));
  }
  if ((how & 3) == 0)
    FUZZ_CHECK(dest == want);
  else if ((how & 3) != 3)
    FUZZ_CHECK(dest == want || undetermined);
}
