// The System page: the values of the SYS record, one field each.
#include <cstdio>

#include "info/info.h"
#include "pages/pages.h"

// Has GetSysInfo refresh Sys, then formats each value into one reused buffer and sets it as the
// text of its dialog field. The collector has to run first; a number whose query fails keeps what
// Sys held before, zero at first.
void FillPage1(HWND hwnd) {
  CHAR String[256];

  GetSysInfo();

  // Major 20 is stored as 2 and 0, so with minor 45 the text starts "2.045".
  snprintf(String, sizeof String, "%u.%u%u, Rev. %u", Sys.OSVer1, Sys.OSVer2, Sys.OSVer3,
           Sys.OSRev);
  WinSetDlgItemText(hwnd, 1005, String);

  snprintf(String, sizeof String, "%s", Sys.CSDLevel);
  WinSetDlgItemText(hwnd, 1007, String);

  snprintf(String, sizeof String, "%s", Sys.KernelRev);
  WinSetDlgItemText(hwnd, 1009, String);

  // milliseconds to minutes, in extended precision
  snprintf(String, sizeof String, "%7.2Lf", Sys.RunningTime / 60000.0L);
  WinSetDlgItemText(hwnd, 1012, String);

  // While no boot drive is known the letter is a zero byte, which ends the text before the colon:
  // the field is empty.
  snprintf(String, sizeof String, "%c:", Sys.StartupDrv);
  WinSetDlgItemText(hwnd, 1014, String);

  snprintf(String, sizeof String, "%s", Sys.Co87installed ? "installed" : "not installed");
  WinSetDlgItemText(hwnd, 1017, String);

  snprintf(String, sizeof String, "%ld", (long)Sys.NumSerialPorts);
  WinSetDlgItemText(hwnd, 1015, String);

  snprintf(String, sizeof String, "%ld", (long)Sys.NumPrinters);
  WinSetDlgItemText(hwnd, 1025, String);

  snprintf(String, sizeof String, "%ld", (long)Sys.NumDiskDrives);
  WinSetDlgItemText(hwnd, 1021, String);

  snprintf(String, sizeof String, "%02X %02X", (unsigned)Sys.MachineID, (unsigned)Sys.MachineSubID);
  WinSetDlgItemText(hwnd, 1024, String);
}
