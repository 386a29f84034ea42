// The information records and their collectors.
//
// The collectors fill the global records from the control program and never
// format; the page fillers format the records and never query.
#pragma once

#include "doscalls.h"

// ---- system record ---------------------------------------------------------
typedef struct _SYS {
  ULONG OSVer1; // major version / 10
  ULONG OSVer2; // major version % 10
  ULONG OSVer3; // minor version
  ULONG OSRev;  // revision
  CHAR CSDLevel[40];
  CHAR KernelRev[40];
  CHAR StartupDrv; // boot drive letter, 'A' for drive 1
  BOOL Co87installed;
  USHORT MachineID;
  USHORT MachineSubID;
  USHORT NumDiskDrives;
  USHORT NumSerialPorts;
  USHORT NumPrinters;
  long double RunningTime; // milliseconds since the system started
} SYS;

// ---- process and memory record ---------------------------------------------
typedef struct _Mem {
  ULONG MaxVIOSessions;
  ULONG MaxPMSessions;
  ULONG MaxVDMSessions;
  CHAR PriVariation[10]; // "DYNAMIC" or "ABSOLUTE"
  ULONG MaxWait;         // seconds
  ULONG MinTime;         // ms
  ULONG MaxTime;         // ms
  double TimerInterval;  // ms
  double PageSize;       // KB
  double TotPhysMem;     // KB
  double TotResMem;      // KB
  double AllProcMem;     // KB, public
  double PerProcMem;     // KB, private
  double SharedMem;      // KB
} MEM;

// ---- drive table -----------------------------------------------------------
typedef struct _Drive {
  CHAR Drv[5]; // "C:" .. "Z:", or "N/A"
  ULONG VolumeSerialNum;
  CHAR VolumeLabel[21];
  CHAR FS_iType[12]; // "CHAR   ", "DEV    ", "LOCAL  ", "REMOTE " or "unknown"
  CHAR FS_FSDName[21];
  CHAR FS_FSAData[256];
  ULONG SectorNum;
  ULONG BytesPerSector;
  ULONG UnitNum;
  ULONG UnitAvail;
  ULONG QueryRc; // 0, or the code of the allocation or volume query that
                 // failed for a drive that is there (no answer, no access)
} DRIVE;

// The file systems that got no drive letter, by attachment type.
typedef struct _NoLetter {
  ULONG Local;
  ULONG Remote;
} NOLETTER;

extern SYS Sys;
extern MEM Mem;
extern DRIVE Drv[26]; // index n - 1 for drive number n (1 = A:)
extern NOLETTER NoLetter;

// The 4-byte buffer that receives the 32-bit DosQuerySysInfo values.
extern ULONG Buf;

void GetSysInfo(void);
void GetProcInfo(void);
void GetDiskInfo(void);

// Boot-drive file probes: drv is the boot drive letter alone ("C").
void GetKernelRev(CHAR *KernelRev, const CHAR *drv);
void GetCSDLevel(CHAR *CSDLevel, const CHAR *drv);

// First place in buf where the findlen bytes of find stand, or NULL.
CHAR *FindString(const CHAR *find, ULONG findlen, CHAR *buf, ULONG buflen);
