// The control-program entry points: each checks its arguments, asks the
// current host and lays the answer out in the caller's records. Output
// buffers are written only when the whole call succeeds.
#include <cstring>
#include <string>
#include <vector>

#include "doshost.h"

namespace dos {

namespace {
Host *g_installed = nullptr;
}

Host &CurrentHost() {
  return g_installed ? *g_installed : LinuxHost();
}

Host *SetHost(Host *host) {
  Host *before = g_installed;
  g_installed = host;
  return before;
}

} // namespace dos

namespace {

const uint64_t kMax32 = 0xFFFFFFFFull;

// The 32-bit form of an index's value: the millisecond counter and the
// two halves of the time wrap; every other value (memory sizes above all)
// is clamped, so that too large a size reads as the largest one rather
// than as a wrapped small one.
ULONG Fit32(ULONG index, uint64_t value) {
  if (index == QSV_MS_COUNT || index == QSV_TIME_LOW || index == QSV_TIME_HIGH)
    return static_cast<ULONG>(value & kMax32);
  return static_cast<ULONG>(value > kMax32 ? kMax32 : value);
}

// 0 is the current drive, which is the boot drive C:.
bool DriveNumber(ULONG in, ULONG &out) {
  if (in == 0) {
    out = 3;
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

// Whether s[0, cch) is made of whole UTF-8 sequences: each lead byte
// followed by as many continuation bytes as it announces.
bool WholeUtf8(const std::string &s, size_t cch) {
  for (size_t i = 0; i < cch;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t more = c < 0x80                 ? 0
                  : c >= 0xC2 && c <= 0xDF ? 1
                  : c >= 0xE0 && c <= 0xEF ? 2
                  : c >= 0xF0 && c <= 0xF4 ? 3
                                           : 4;
    if (more == 4 || cch - i - 1 < more)
      return false;
    for (size_t k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
        return false;
    i += 1 + more;
  }
  return true;
}

// How many of a label's first cch bytes the volume record holds: at most
// CCHMAXVOLLABEL, and a UTF-8 label is cut before a character it would
// split rather than through it. A label in a one-byte code page (FAT's)
// is cut at the byte.
size_t LabelFits(const std::string &label, size_t cch) {
  if (cch <= CCHMAXVOLLABEL)
    return cch;
  size_t n = CCHMAXVOLLABEL;
  if (WholeUtf8(label, cch))
    while (n > 0 && (static_cast<unsigned char>(label[n]) & 0xC0) == 0x80)
      --n;
  return n;
}

} // namespace

APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (pBuf == nullptr)
    return ERROR_INVALID_PARAMETER;
  if (iStart < 1 || iLast > QSV_MAX || iStart > iLast)
    return ERROR_INVALID_PARAMETER;
  ULONG count = iLast - iStart + 1;
  if (cbBuf < count * 4)
    return ERROR_BUFFER_OVERFLOW;

  dos::Host &host = dos::CurrentHost();
  if (count == 1 && cbBuf >= 8) {
    uint64_t value = 0;
    APIRET rc = host.SysValue(iStart, value);
    if (rc != NO_ERROR)
      return rc;
    std::memcpy(pBuf, &value, 8);
    return NO_ERROR;
  }
  ULONG values[QSV_MAX];
  for (ULONG i = 0; i < count; ++i) {
    uint64_t value = 0;
    APIRET rc = host.SysValue(iStart + i, value);
    if (rc != NO_ERROR)
      return rc;
    values[i] = Fit32(iStart + i, value);
  }
  std::memcpy(pBuf, values, count * 4);
  return NO_ERROR;
}

APIRET DosDevConfig(PVOID pDevInfo, ULONG item) {
  if (pDevInfo == nullptr || item > DEVINFO_ADAPTER)
    return ERROR_INVALID_PARAMETER;
  uint8_t value = 0;
  APIRET rc = dos::CurrentHost().DevConfig(item, value);
  if (rc != NO_ERROR)
    return rc;
  *static_cast<BYTE *>(pDevInfo) = value;
  return NO_ERROR;
}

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
    while (units > kMax32 && spu <= kMax32 / 2) {
      spu *= 2;
      units /= 2;
      avail /= 2;
    }
    FSALLOCATE out{};
    out.idFileSystem = a.idFileSystem;
    out.cSectorUnit = static_cast<ULONG>(spu > kMax32 ? kMax32 : spu);
    out.cUnit = static_cast<ULONG>(units > kMax32 ? kMax32 : units);
    out.cUnitAvail = static_cast<ULONG>(avail > kMax32 ? kMax32 : avail);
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
  n = LabelFits(v.label, n);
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
    char letter = pszDeviceName[0];
    if (letter >= 'a' && letter <= 'z')
      letter = static_cast<char>(letter - 'a' + 'A');
    if (letter < 'A' || letter > 'Z' || pszDeviceName[1] != ':' || pszDeviceName[2] != '\0')
      return ERROR_INVALID_DRIVE;
    drive = static_cast<ULONG>(letter - 'A' + 1);
  } else {
    if (ulOrdinal < 1 || ulOrdinal > 26)
      return ERROR_INVALID_DRIVE;
    drive = ulOrdinal;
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

APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2) {
  (void)cbFile;      // sizes only a new file; files are never created
  (void)ulAttribute; // likewise
  (void)peaop2;      // extended attributes are not kept
  if (pszFileName == nullptr || pHf == nullptr || pulAction == nullptr)
    return ERROR_INVALID_PARAMETER;

  ULONG ifExists = fsOpenFlags & 0x0F;
  ULONG ifNew = fsOpenFlags & 0xF0;
  if ((fsOpenFlags & ~0xFFul) != 0 || ifExists > OPEN_ACTION_REPLACE_IF_EXISTS ||
      ifNew > OPEN_ACTION_CREATE_IF_NEW)
    return ERROR_INVALID_PARAMETER;
  if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS || ifNew == OPEN_ACTION_CREATE_IF_NEW)
    return ERROR_ACCESS_DENIED;
  if (ifExists == OPEN_ACTION_FAIL_IF_EXISTS) // and fail if new: nothing could open
    return ERROR_INVALID_PARAMETER;

  ULONG access = fsOpenMode & 0x0007;
  ULONG share = fsOpenMode & 0x0070;
  if (access > OPEN_ACCESS_READWRITE || share > OPEN_SHARE_DENYNONE || (fsOpenMode & ~0xFFFFul))
    return ERROR_INVALID_PARAMETER;
  if (access != OPEN_ACCESS_READONLY || (fsOpenMode & OPEN_FLAGS_DASD))
    return ERROR_ACCESS_DENIED;

  HFILE h = NULLHANDLE;
  APIRET rc = dos::CurrentHost().FileOpen(pszFileName, fsOpenFlags, fsOpenMode, h);
  if (rc != NO_ERROR)
    return rc;
  *pHf = h;
  *pulAction = FILE_EXISTED;
  return NO_ERROR;
}

APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (hFile == NULLHANDLE)
    return ERROR_INVALID_HANDLE;
  if (pcbActual == nullptr || (pBuffer == nullptr && cbRead > 0))
    return ERROR_INVALID_PARAMETER;
  ULONG actual = 0;
  APIRET rc = dos::CurrentHost().FileRead(hFile, pBuffer, cbRead, actual);
  if (rc != NO_ERROR)
    return rc;
  *pcbActual = actual > cbRead ? cbRead : actual;
  return NO_ERROR;
}

APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  if (hFile == NULLHANDLE)
    return ERROR_INVALID_HANDLE;
  if (method > FILE_END)
    return ERROR_INVALID_FUNCTION;
  if (ibActual == nullptr)
    return ERROR_INVALID_PARAMETER;
  if (method == FILE_BEGIN && ib < 0)
    return ERROR_NEGATIVE_SEEK;
  uint64_t before = 0, pos = 0;
  dos::Host &host = dos::CurrentHost();
  APIRET rc = host.FileSeek(hFile, 0, FILE_CURRENT, before);
  if (rc != NO_ERROR)
    return rc;
  rc = host.FileSeek(hFile, ib, method, pos);
  if (rc != NO_ERROR)
    return rc;
  // A position past 4 GiB cannot be told in 32 bits: the call fails and
  // the pointer goes back to where it was.
  if (pos > kMax32) {
    uint64_t ignored = 0;
    host.FileSeek(hFile, static_cast<int64_t>(before), FILE_BEGIN, ignored);
    return ERROR_INVALID_PARAMETER;
  }
  *ibActual = static_cast<ULONG>(pos);
  return NO_ERROR;
}

APIRET DosClose(HFILE hFile) {
  if (hFile == NULLHANDLE)
    return ERROR_INVALID_HANDLE;
  return dos::CurrentHost().FileClose(hFile);
}
