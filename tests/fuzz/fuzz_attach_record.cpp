// GetDiskInfo with an arbitrary attach record and volume label on one
// drive:
//
//   byte 0      the drive, 3 + byte % 24 (C: to Z:)
//   byte 1      the label's length, byte % 64
//   label       that many bytes, as the host reports them
//   the rest    the FSQBUFFER2 bytes the attach query returns, as they are
#include <algorithm>

#include "fuzz_check.h"
#include "scripted_host.h"

namespace {

const char *Tag(uint16_t iType) {
  switch (iType) {
  case 1:
    return "CHAR   ";
  case 2:
    return "DEV    ";
  case 3:
    return "LOCAL  ";
  case 4:
    return "REMOTE ";
  default:
    return "unknown";
  }
}

uint16_t Get16(const std::string &s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) |
                               (static_cast<uint8_t>(s[at + 1]) << 8));
}

std::string UpToZero(const std::string &s) {
  return s.substr(0, s.find('\0'));
}

// got is want cut to the field's capacity (capacity - 1 characters).
bool IsCutTo(const char *got, const std::string &want, size_t capacity) {
  size_t n = std::min(want.size(), capacity - 1);
  return std::strlen(got) == n && want.compare(0, n, got) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  InputReader in(data, size);
  ULONG n = 3 + in.Byte() % 24;
  std::string label = in.Bytes(in.Byte() % 64);
  std::string raw = in.Rest();

  ScriptedHost host;
  ScopedHost use(host);
  ScriptedHost::Drive &d = host.AddLocalDrive(n, label, "EXT4", 8, 512, 1000, 400, 0x1234);
  d.attachRc = NO_ERROR;
  d.attach.raw = raw;

  std::memset(Drv, 0, sizeof Drv);
  GetDiskInfo();
  CheckFreshDriveTable();

  const DRIVE &r = Drv[n - 1];
  char name[3] = {static_cast<char>('A' + n - 1), ':', '\0'};
  FUZZ_CHECK(std::strcmp(r.Drv, name) == 0);
  FUZZ_CHECK(std::strlen(r.VolumeLabel) == LabelKept(label) &&
             label.compare(0, LabelKept(label), r.VolumeLabel) == 0);
  FUZZ_CHECK(r.VolumeSerialNum == 0x1234 && r.SectorNum == 8 && r.BytesPerSector == 512);

  if (raw.empty()) // the host builds the record from its fields
    FUZZ_CHECK(std::strcmp(r.FS_iType, "LOCAL  ") == 0 && std::strcmp(r.FS_FSDName, "EXT4") == 0);
  if (raw.size() > 2048) // does not fit the query's buffer
    FUZZ_CHECK(r.FS_iType[0] == '\0' && r.FS_FSDName[0] == '\0');
  if (raw.size() < 8 || raw.size() > 2048)
    return 0;

  uint16_t iType = Get16(raw, 0), cbName = Get16(raw, 2), cbFSDName = Get16(raw, 4),
           cbFSAData = Get16(raw, 6);
  size_t fsdAt = 8 + size_t{cbName} + 1;
  size_t dataAt = fsdAt + cbFSDName + 1;
  if (dataAt + cbFSAData > raw.size())
    return 0; // counts past the record: how far it is trusted is the reader's choice

  FUZZ_CHECK(std::strcmp(r.FS_iType, Tag(iType)) == 0);
  FUZZ_CHECK(IsCutTo(r.FS_FSDName, UpToZero(raw.substr(fsdAt, cbFSDName)), sizeof r.FS_FSDName));
  if (iType == 4)
    FUZZ_CHECK(IsCutTo(r.FS_FSAData, UpToZero(raw.substr(dataAt, cbFSAData)), sizeof r.FS_FSAData));
  else
    FUZZ_CHECK(r.FS_FSAData[0] == '\0');
  return 0;
}
