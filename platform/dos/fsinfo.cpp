// The control program's drives: allocation and volume data, and the file
// system attached. Each call checks its arguments, asks the current host
// and lays the answer out in the caller's records, which are written only
// when the whole call succeeds.
#include <cstring>
#include <string>
#include <vector>

#include "host.h"
#include "utf8.h"

namespace {

// 0 is the current drive, which is the boot drive C:.
bool DriveNumber(ULONG in, ULONG &out) {
  if (in == 0) {
    out = dos::kBootDrive;
    return true;
  }
  if (in > 26)
    return false;
  out = in;
  return true;
}

void Put16(unsigned char *p, uint16_t v) {
  std::memcpy(p, &v, 2);
}

} // namespace

APIRET DosQueryFSInfo(ULONG ulDrive, ULONG ulInfoLevel, PVOID pBuf, ULONG cbBuf) {
  ULONG drive = 0;
  if (!DriveNumber(ulDrive, drive))
    return ERROR_INVALID_DRIVE;
  if (ulInfoLevel != FSIL_ALLOC && ulInfoLevel != FSIL_VOLSER)
    return ERROR_INVALID_LEVEL;
  if (pBuf == nullptr)
    return ERROR_INVALID_PARAMETER;

  if (ulInfoLevel == FSIL_ALLOC) {
    if (cbBuf < sizeof(FSALLOCATE))
      return ERROR_BUFFER_OVERFLOW;
    dos::FsAlloc a;
    APIRET rc = dos::CurrentHost().DriveAlloc(drive, a);
    if (rc != NO_ERROR)
      return rc;
    uint64_t spu = a.sectorsPerUnit, units = a.units, avail = a.unitsAvail;
    if (avail > units)
      avail = units;
    // Larger units until their count fits 32 bits; the product
    // units x sectors x bytes stays the same but for the halved remainder.
    while (units > dos::kMax32 && spu <= dos::kMax32 / 2) {
      spu *= 2;
      units /= 2;
      avail /= 2;
    }
    FSALLOCATE out{};
    out.idFileSystem = a.idFileSystem;
    out.cSectorUnit = static_cast<ULONG>(spu > dos::kMax32 ? dos::kMax32 : spu);
    out.cUnit = static_cast<ULONG>(units > dos::kMax32 ? dos::kMax32 : units);
    out.cUnitAvail = static_cast<ULONG>(avail > dos::kMax32 ? dos::kMax32 : avail);
    out.cbSector = static_cast<USHORT>(a.bytesPerSector > 0xFFFF ? 0xFFFF : a.bytesPerSector);
    std::memcpy(pBuf, &out, sizeof out);
    return NO_ERROR;
  }

  if (cbBuf < sizeof(FSINFO))
    return ERROR_BUFFER_OVERFLOW;
  dos::FsVolume v;
  APIRET rc = dos::CurrentHost().DriveVolume(drive, v);
  if (rc != NO_ERROR)
    return rc;
  FSINFO out{};
  out.ulVSN = v.serial;
  size_t n = v.label.find('\0');
  if (n == std::string::npos)
    n = v.label.size();
  // At most CCHMAXVOLLABEL bytes: a UTF-8 label is cut before a character
  // it would split rather than through it, one in a one-byte code page
  // (FAT's) at the byte.
  n = utf8::Fits(v.label.data(), n, CCHMAXVOLLABEL);
  std::memcpy(out.vol.szVolLabel, v.label.data(), n);
  out.vol.szVolLabel[n] = '\0';
  out.vol.cch = static_cast<BYTE>(n);
  std::memcpy(pBuf, &out, sizeof out);
  return NO_ERROR;
}

APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel,
                        PFSQBUFFER2 pfsqb, PULONG pcbBuffLength) {
  if (ulFSAInfoLevel != FSAIL_QUERYNAME && ulFSAInfoLevel != FSAIL_DEVNUMBER &&
      ulFSAInfoLevel != FSAIL_DRVNUMBER)
    return ERROR_INVALID_LEVEL;
  if (pfsqb == nullptr || pcbBuffLength == nullptr)
    return ERROR_INVALID_PARAMETER;
  // There are no character devices behind the file systems here.
  if (ulFSAInfoLevel == FSAIL_DEVNUMBER)
    return ERROR_NOT_SUPPORTED;

  ULONG drive = 0;
  if (ulFSAInfoLevel == FSAIL_QUERYNAME) {
    if (pszDeviceName == nullptr)
      return ERROR_INVALID_PARAMETER;
    if (!dos::DriveOfLetter(pszDeviceName[0], drive) || pszDeviceName[1] != ':' ||
        pszDeviceName[2] != '\0')
      return ERROR_INVALID_DRIVE;
  } else {
    if (ulOrdinal < 1)
      return ERROR_INVALID_DRIVE;
    drive = ulOrdinal; // past 26: a file system without a letter
  }

  dos::FsAttach a;
  APIRET rc = dos::CurrentHost().DriveAttach(drive, a);
  if (rc != NO_ERROR)
    return rc;

  std::vector<unsigned char> rec;
  if (!a.raw.empty()) {
    rec.assign(a.raw.begin(), a.raw.end());
  } else {
    auto cut = [](const std::string &s) { return s.size() > 0xFFFF ? s.substr(0, 0xFFFF) : s; };
    std::string name = cut(a.name), fsd = cut(a.fsdName), data = cut(a.fsaData);
    rec.resize(8);
    Put16(&rec[0], a.type);
    Put16(&rec[2], static_cast<uint16_t>(name.size()));
    Put16(&rec[4], static_cast<uint16_t>(fsd.size()));
    Put16(&rec[6], static_cast<uint16_t>(data.size()));
    rec.insert(rec.end(), name.begin(), name.end());
    rec.push_back(0);
    rec.insert(rec.end(), fsd.begin(), fsd.end());
    rec.push_back(0);
    rec.insert(rec.end(), data.begin(), data.end());
  }
  if (rec.size() > *pcbBuffLength)
    return ERROR_BUFFER_OVERFLOW;
  std::memcpy(pfsqb, rec.data(), rec.size());
  *pcbBuffLength = static_cast<ULONG>(rec.size());
  return NO_ERROR;
}
