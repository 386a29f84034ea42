// GetSysInfo: the operating-system version, service level, kernel
// revision, boot drive, time since start-up and device configuration.
//
// Each query that fails leaves its field as it was.
#include <stdint.h>

#include "info/info.h"

void GetSysInfo(void) {
  BYTE DevInfo;
  uint64_t MsCount;
  CHAR BootDrv[2];

  DevInfo = 0;
  if (DosDevConfig(&DevInfo, DEVINFO_COPROCESSOR) == NO_ERROR)
    Sys.Co87installed = (DevInfo != 0) ? TRUE : FALSE;
  if (DosDevConfig(&DevInfo, DEVINFO_MODEL) == NO_ERROR)
    Sys.MachineID = (USHORT)DevInfo;
  if (DosDevConfig(&DevInfo, DEVINFO_SUBMODEL) == NO_ERROR)
    Sys.MachineSubID = (USHORT)DevInfo;
  if (DosDevConfig(&DevInfo, DEVINFO_FLOPPY) == NO_ERROR)
    Sys.NumDiskDrives = (USHORT)DevInfo;
  if (DosDevConfig(&DevInfo, DEVINFO_RS232) == NO_ERROR)
    Sys.NumSerialPorts = (USHORT)DevInfo;
  if (DosDevConfig(&DevInfo, DEVINFO_PRINTER) == NO_ERROR)
    Sys.NumPrinters = (USHORT)DevInfo;

  if (DosQuerySysInfo(QSV_VERSION_MAJOR, QSV_VERSION_MAJOR, &Buf, sizeof Buf) == NO_ERROR) {
    Sys.OSVer1 = Buf / 10;
    Sys.OSVer2 = Buf % 10;
  }
  if (DosQuerySysInfo(QSV_VERSION_MINOR, QSV_VERSION_MINOR, &Buf, sizeof Buf) == NO_ERROR)
    Sys.OSVer3 = Buf;
  if (DosQuerySysInfo(QSV_VERSION_REVISION, QSV_VERSION_REVISION, &Buf, sizeof Buf) == NO_ERROR)
    Sys.OSRev = Buf;

  // The probes get the boot letter as a one-character text, or an empty
  // text when the boot drive is not known.
  BootDrv[0] = '\0';
  BootDrv[1] = '\0';
  if (DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &Buf, sizeof Buf) == NO_ERROR) {
    Sys.StartupDrv = (CHAR)((Buf & 0xFF) + 64);
    BootDrv[0] = Sys.StartupDrv;
  }
  GetCSDLevel(Sys.CSDLevel, BootDrv);
  GetKernelRev(Sys.KernelRev, BootDrv);

  // The millisecond count is read whole (64 bits), so that it does not
  // wrap after 49.7 days.
  MsCount = 0;
  if (DosQuerySysInfo(QSV_MS_COUNT, QSV_MS_COUNT, &MsCount, sizeof MsCount) == NO_ERROR)
    Sys.RunningTime = (long double)MsCount;
}
