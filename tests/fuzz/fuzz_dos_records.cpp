// The layout of the records DosQueryFSInfo and DosQueryFSAttach return,
// for arbitrary host answers and caller buffer sizes:
//
//   byte 0        the drive, 1 + byte % 26
//   word          the attach buffer's length (0 to 65535)
//   byte          the volume buffer's length (0 to 255)
//   word          the attach type
//   long          the volume serial
//   3 x 8 bytes   sectors per unit, units, free units (64 bits each)
//   long          bytes per sector
//   then, each ended by a zero byte: the label, the device name asked for,
//   the attach record's device name and driver name; the rest is the
//   attach data.
#include <vector>

#include "fuzz_check.h"
#include "scripted_host.h"

namespace {

const uint8_t kFill = 0xA5;
const size_t kGuard = 16;

bool Untouched(const std::vector<uint8_t> &buf, size_t from) {
  for (size_t i = from; i < buf.size(); ++i)
    if (buf[i] != kFill)
      return false;
  return true;
}

uint64_t Long64(InputReader &in) {
  return in.Long() | (static_cast<uint64_t>(in.Long()) << 32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InputReader in(data, size);
  ULONG n = 1 + in.Byte() % 26;
  ULONG cbAttach = in.Word();
  ULONG cbInfo = in.Byte();
  uint16_t type = in.Word();
  uint32_t serial = in.Long();
  dos::FsAlloc alloc;
  alloc.sectorsPerUnit = Long64(in);
  alloc.units = Long64(in);
  alloc.unitsAvail = Long64(in);
  alloc.bytesPerSector = in.Long();
  std::string label = in.Field();
  std::string asked = in.Field();

  ScriptedHost host;
  ScopedHost use(host);
  ScriptedHost::Drive &d = host.drive(n);
  d.allocRc = d.volumeRc = d.attachRc = NO_ERROR;
  d.alloc = alloc;
  d.volume.serial = serial;
  d.volume.label = label;
  d.attach.type = type;
  d.attach.name = in.Field();
  d.attach.fsdName = in.Field();
  d.attach.fsaData = in.Rest();

  // ---- volume data ----
  std::vector<uint8_t> vol(cbInfo + kGuard, kFill);
  APIRET rc = DosQueryFSInfo(n, FSIL_VOLSER, vol.data(), cbInfo);
  if (cbInfo < sizeof(FSINFO)) {
    FUZZ_CHECK(rc != NO_ERROR && Untouched(vol, 0));
  } else {
    FUZZ_CHECK(rc == NO_ERROR && Untouched(vol, sizeof(FSINFO)));
    FSINFO fi;
    std::memcpy(&fi, vol.data(), sizeof fi);
    FUZZ_CHECK(fi.ulVSN == serial);
    FUZZ_CHECK(fi.vol.cch <= CCHMAXVOLLABEL && fi.vol.szVolLabel[fi.vol.cch] == '\0');
    FUZZ_CHECK(std::strlen(fi.vol.szVolLabel) == fi.vol.cch);
    FUZZ_CHECK(label.compare(0, fi.vol.cch, fi.vol.szVolLabel) == 0);
    FUZZ_CHECK(fi.vol.cch == LabelKept(label));
  }

  // ---- allocation data: never more room than the host has ----
  FSALLOCATE fa;
  FUZZ_CHECK(DosQueryFSInfo(n, FSIL_ALLOC, &fa, sizeof fa) == NO_ERROR);
  FUZZ_CHECK(fa.cUnitAvail <= fa.cUnit);
  FUZZ_CHECK(fa.cbSector == (alloc.bytesPerSector > 0xFFFF ? 0xFFFF : alloc.bytesPerSector));
  unsigned __int128 have = static_cast<unsigned __int128>(alloc.units) * alloc.sectorsPerUnit;
  unsigned __int128 told = static_cast<unsigned __int128>(fa.cUnit) * fa.cSectorUnit;
  FUZZ_CHECK(told <= have);
  if (alloc.sectorsPerUnit <= 0xFFFFFFFFu && alloc.units <= 0xFFFFFFFFu &&
      alloc.unitsAvail <= alloc.units)
    FUZZ_CHECK(fa.cSectorUnit == alloc.sectorsPerUnit && fa.cUnit == alloc.units &&
               fa.cUnitAvail == alloc.unitsAvail);

  // ---- attach record ----
  std::vector<uint8_t> rec(cbAttach + kGuard, kFill);
  ULONG cb = cbAttach;
  rc = DosQueryFSAttach(asked.c_str(), 0, FSAIL_QUERYNAME,
                        reinterpret_cast<PFSQBUFFER2>(rec.data()), &cb);
  bool names =
      asked.size() == 2 && asked[1] == ':' &&
      (asked[0] == static_cast<char>('A' + n - 1) || asked[0] == static_cast<char>('a' + n - 1));
  size_t need =
      8 + d.attach.name.size() + 1 + d.attach.fsdName.size() + 1 + d.attach.fsaData.size();
  if (!names || need > cbAttach) {
    FUZZ_CHECK(rc != NO_ERROR && cb == cbAttach && Untouched(rec, 0));
    return 0;
  }
  FUZZ_CHECK(rc == NO_ERROR && cb == need && Untouched(rec, need));
  uint16_t h[4];
  std::memcpy(h, rec.data(), sizeof h);
  FUZZ_CHECK(h[0] == type && h[1] == d.attach.name.size() && h[2] == d.attach.fsdName.size() &&
             h[3] == d.attach.fsaData.size());
  std::string body(reinterpret_cast<const char *>(rec.data()) + 8, need - 8);
  FUZZ_CHECK(body == d.attach.name + std::string(1, '\0') + d.attach.fsdName +
                         std::string(1, '\0') + d.attach.fsaData);
  return 0;
}
