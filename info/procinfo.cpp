// GetProcInfo: session limits, scheduler settings, timer interval, page
// size and memory figures. Stores the timer interval in milliseconds and
// every memory quantity in kilobytes (with its fraction).
//
// Each query that fails leaves its field as it was.
#include <stdint.h>
#include <string.h>

#include "info/info.h"

// One memory size, read whole (64 bits) so that sizes of 4 GiB and more
// are not clamped; stored in KB when the query succeeds.
static void QueryMemKB(ULONG Index, double *Field) {
  uint64_t Bytes = 0;

  if (DosQuerySysInfo(Index, Index, &Bytes, sizeof Bytes) == NO_ERROR)
    *Field = (double)Bytes / 1024.0;
}

void GetProcInfo(void) {
  if (DosQuerySysInfo(QSV_MAX_TEXT_SESSIONS, QSV_MAX_TEXT_SESSIONS, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MaxVIOSessions = Buf;
  if (DosQuerySysInfo(QSV_MAX_PM_SESSIONS, QSV_MAX_PM_SESSIONS, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MaxPMSessions = Buf;
  if (DosQuerySysInfo(QSV_MAX_VDM_SESSIONS, QSV_MAX_VDM_SESSIONS, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MaxVDMSessions = Buf;
  if (DosQuerySysInfo(QSV_DYN_PRI_VARIATION, QSV_DYN_PRI_VARIATION, &Buf, sizeof Buf) == NO_ERROR)
    strcpy(Mem.PriVariation, Buf != 0 ? "DYNAMIC" : "ABSOLUTE");
  if (DosQuerySysInfo(QSV_MAX_WAIT, QSV_MAX_WAIT, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MaxWait = Buf;
  if (DosQuerySysInfo(QSV_MIN_SLICE, QSV_MIN_SLICE, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MinTime = Buf;
  if (DosQuerySysInfo(QSV_MAX_SLICE, QSV_MAX_SLICE, &Buf, sizeof Buf) == NO_ERROR)
    Mem.MaxTime = Buf;
  // The interval counts tenths of a millisecond.
  if (DosQuerySysInfo(QSV_TIMER_INTERVAL, QSV_TIMER_INTERVAL, &Buf, sizeof Buf) == NO_ERROR)
    Mem.TimerInterval = (double)Buf * 0.1;
  if (DosQuerySysInfo(QSV_PAGE_SIZE, QSV_PAGE_SIZE, &Buf, sizeof Buf) == NO_ERROR)
    Mem.PageSize = (double)Buf / 1024.0;

  QueryMemKB(QSV_TOTPHYSMEM, &Mem.TotPhysMem);
  QueryMemKB(QSV_TOTRESMEM, &Mem.TotResMem);
  QueryMemKB(QSV_TOTAVAILMEM, &Mem.AllProcMem);
  QueryMemKB(QSV_MAXPRMEM, &Mem.PerProcMem);
  QueryMemKB(QSV_MAXSHMEM, &Mem.SharedMem);
}
