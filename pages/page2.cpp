// The Memory & Process page: the values of the MEM record with their units.
#include <cstdio>

#include "info/info.h"
#include "pages/pages.h"

// Has GetProcInfo refresh Mem, then writes each value with its unit into one reused buffer and on
// to its dialog field. The collector has already converted to milliseconds and kilobytes, so only
// rounding and padding happen here. A value whose query fails keeps what Mem held before, zero or
// empty at first.
void FillPage2(HWND hwnd) {
  CHAR String[256];

  GetProcInfo();

  snprintf(String, sizeof String, "%u", Mem.MaxVIOSessions);
  WinSetDlgItemText(hwnd, 2004, String);

  snprintf(String, sizeof String, "%u", Mem.MaxPMSessions);
  WinSetDlgItemText(hwnd, 2027, String);

  snprintf(String, sizeof String, "%u", Mem.MaxVDMSessions);
  WinSetDlgItemText(hwnd, 2029, String);

  snprintf(String, sizeof String, "%s", Mem.PriVariation);
  WinSetDlgItemText(hwnd, 2009, String);

  snprintf(String, sizeof String, "%u s", Mem.MaxWait);
  WinSetDlgItemText(hwnd, 2010, String);

  snprintf(String, sizeof String, "%u ms to %u ms", Mem.MinTime, Mem.MaxTime);
  WinSetDlgItemText(hwnd, 2011, String);

  // A raw interval of 310 tenths is stored as 31.0 and shown as "31.0 ms".
  snprintf(String, sizeof String, "%4.1f ms", Mem.TimerInterval);
  WinSetDlgItemText(hwnd, 2013, String);

  // The fraction is rounded away: 4096 bytes is stored as 4.0 and shown as 4, right-aligned in ten
  // columns.
  snprintf(String, sizeof String, "%10.0f KB", Mem.PageSize);
  WinSetDlgItemText(hwnd, 2019, String);

  snprintf(String, sizeof String, "%10.0f KB", Mem.TotPhysMem);
  WinSetDlgItemText(hwnd, 2015, String);

  snprintf(String, sizeof String, "%10.0f KB", Mem.TotResMem);
  WinSetDlgItemText(hwnd, 2017, String);

  snprintf(String, sizeof String, "%10.0f KB", Mem.AllProcMem); // public memory
  WinSetDlgItemText(hwnd, 2024, String);

  snprintf(String, sizeof String, "%10.0f KB", Mem.PerProcMem); // private memory
  WinSetDlgItemText(hwnd, 2025, String);

  snprintf(String, sizeof String, "%10.0f KB", Mem.SharedMem);
  WinSetDlgItemText(hwnd, 2026, String);
}
