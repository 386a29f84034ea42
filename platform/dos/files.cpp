// The control program's files: each call checks its arguments and flags
// and asks the current host. The file system is read-only here.
#include <cstdint>

#include "host.h"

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
  if (pos > dos::kMax32) {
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
