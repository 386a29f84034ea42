// The control program's system values and device configuration: each
// call checks its arguments, asks the current host and lays the answer
// out in the caller's buffer, which is written only when the whole call
// succeeds.
#include <cstdint>
#include <cstring>

#include "host.h"

namespace {

// The 32-bit form of an index's value: the millisecond counter and the
// two halves of the time wrap; every other value (memory sizes above all)
// is clamped, so that too large a size reads as the largest one rather
// than as a wrapped small one.
ULONG Fit32(ULONG index, uint64_t value) {
  if (index == QSV_MS_COUNT || index == QSV_TIME_LOW || index == QSV_TIME_HIGH)
    return static_cast<ULONG>(value & dos::kMax32);
  return static_cast<ULONG>(value > dos::kMax32 ? dos::kMax32 : value);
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
