// The control program: system values, device configuration, file-system
// information and attachment, and reading files.
//
// Every call returns an APIRET: NO_ERROR (0) on success, one of the
// ERROR_ codes below otherwise. Output buffers are written only on success.
#pragma once

#include "os2def.h"

// ---- return codes ---------------------------------------------------------
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_INVALID_ACCESS 12
#define ERROR_INVALID_DATA 13
#define ERROR_INVALID_DRIVE 15
#define ERROR_WRITE_PROTECT 19
#define ERROR_NOT_READY 21
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_NOT_SUPPORTED 50
#define ERROR_BAD_NETPATH 53
#define ERROR_OPEN_FAILED 110
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BUFFER_OVERFLOW 111
#define ERROR_INVALID_LEVEL 124
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_FILENAME_EXCED_RANGE 206

// ---- DosQuerySysInfo ------------------------------------------------------
#define QSV_MAX_PATH_LENGTH 1
#define QSV_MAX_TEXT_SESSIONS 2
#define QSV_MAX_PM_SESSIONS 3
#define QSV_MAX_VDM_SESSIONS 4
#define QSV_BOOT_DRIVE 5
#define QSV_DYN_PRI_VARIATION 6
#define QSV_MAX_WAIT 7
#define QSV_MIN_SLICE 8
#define QSV_MAX_SLICE 9
#define QSV_PAGE_SIZE 10
#define QSV_VERSION_MAJOR 11
#define QSV_VERSION_MINOR 12
#define QSV_VERSION_REVISION 13
#define QSV_MS_COUNT 14
#define QSV_TIME_LOW 15
#define QSV_TIME_HIGH 16
#define QSV_TOTPHYSMEM 17
#define QSV_TOTRESMEM 18
#define QSV_TOTAVAILMEM 19
#define QSV_MAXPRMEM 20
#define QSV_MAXSHMEM 21
#define QSV_TIMER_INTERVAL 22
#define QSV_MAX_COMP_LENGTH 23
#define QSV_MAX QSV_MAX_COMP_LENGTH

// Fills the values of indices iStart..iLast into pBuf, 4 bytes each.
// A query of one index with a buffer of 8 bytes or more receives that
// index's whole value as a 64-bit unsigned number. With 4-byte values,
// sizes that do not fit are clamped to 4294967295 and QSV_MS_COUNT
// wraps modulo 2^32.
APIRET DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf);

// ---- DosDevConfig ---------------------------------------------------------
#define DEVINFO_PRINTER 0
#define DEVINFO_RS232 1
#define DEVINFO_FLOPPY 2
#define DEVINFO_COPROCESSOR 3
#define DEVINFO_SUBMODEL 4
#define DEVINFO_MODEL 5
#define DEVINFO_ADAPTER 6

// Writes the item's one-byte value into the first byte of pDevInfo.
APIRET DosDevConfig(PVOID pDevInfo, ULONG item);

// ---- DosQueryFSInfo -------------------------------------------------------
#define FSIL_ALLOC 1
#define FSIL_VOLSER 2

typedef struct _FSALLOCATE {
  ULONG idFileSystem;
  ULONG cSectorUnit;
  ULONG cUnit;
  ULONG cUnitAvail;
  USHORT cbSector;
} FSALLOCATE;
typedef FSALLOCATE *PFSALLOCATE;

#define CCHMAXVOLLABEL 20
typedef struct _VOLUMELABEL {
  BYTE cch;
  CHAR szVolLabel[CCHMAXVOLLABEL + 1];
} VOLUMELABEL;

typedef struct _FSINFO {
  ULONG ulVSN;
  VOLUMELABEL vol;
} FSINFO;
typedef FSINFO *PFSINFO;

static_assert(sizeof(FSALLOCATE) == 20, "FSALLOCATE is 20 bytes");
static_assert(sizeof(FSINFO) == 28, "FSINFO is 28 bytes");

// ulDrive: 1 = A: ... 26 = Z: (0 is the current drive, which is C:).
APIRET DosQueryFSInfo(ULONG ulDrive, ULONG ulInfoLevel, PVOID pBuf, ULONG cbBuf);

// ---- DosQueryFSAttach -----------------------------------------------------
#define FSAIL_QUERYNAME 1
#define FSAIL_DEVNUMBER 2
#define FSAIL_DRVNUMBER 3

#define FSAT_CHARDEV 1
#define FSAT_PSEUDODEV 2
#define FSAT_LOCALDRV 3
#define FSAT_REMOTEDRV 4

// Variable length: szName[cbName + 1], szFSDName[cbFSDName + 1] and
// rgFSAData[cbFSAData] follow one another from szName on.
typedef struct _FSQBUFFER2 {
  USHORT iType;
  USHORT cbName;
  USHORT cbFSDName;
  USHORT cbFSAData;
  UCHAR szName[1];
  UCHAR szFSDName[1];
  UCHAR rgFSAData[1];
} FSQBUFFER2;
typedef FSQBUFFER2 *PFSQBUFFER2;

// FSAIL_QUERYNAME names the drive by pszDeviceName ("E:"); FSAIL_DRVNUMBER
// by ulOrdinal (1 = A:). *pcbBuffLength holds the buffer's size on entry
// and the record's size on return.
//
// There may be more file systems than drive letters. Those that got none
// answer FSAIL_DRVNUMBER from ordinal FSA_FIRST_UNLETTERED on, in the
// order in which they would have got one, with an empty device name;
// the ordinal after the last gives ERROR_INVALID_DRIVE. They have no
// allocation or volume data (DosQueryFSInfo takes drive letters only).
#define FSA_FIRST_UNLETTERED 27
APIRET DosQueryFSAttach(PCSZ pszDeviceName, ULONG ulOrdinal, ULONG ulFSAInfoLevel,
                        PFSQBUFFER2 pfsqb, PULONG pcbBuffLength);

// ---- files ----------------------------------------------------------------
#define OPEN_ACTION_FAIL_IF_EXISTS 0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS 0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW 0x0000
#define OPEN_ACTION_CREATE_IF_NEW 0x0010

#define OPEN_ACCESS_READONLY 0x0000
#define OPEN_ACCESS_WRITEONLY 0x0001
#define OPEN_ACCESS_READWRITE 0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE 0x0020
#define OPEN_SHARE_DENYREAD 0x0030
#define OPEN_SHARE_DENYNONE 0x0040
#define OPEN_FLAGS_NOINHERIT 0x0080
#define OPEN_FLAGS_NO_LOCALITY 0x0000
#define OPEN_FLAGS_SEQUENTIAL 0x0100
#define OPEN_FLAGS_RANDOM 0x0200
#define OPEN_FLAGS_RANDOMSEQUENTIAL 0x0300
#define OPEN_FLAGS_NO_CACHE 0x1000
#define OPEN_FLAGS_FAIL_ON_ERROR 0x2000
#define OPEN_FLAGS_WRITE_THROUGH 0x4000
#define OPEN_FLAGS_DASD 0x8000

#define FILE_NORMAL 0x0000
#define FILE_READONLY 0x0001

#define FILE_EXISTED 1
#define FILE_CREATED 2
#define FILE_TRUNCATED 3

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _EAOP2 EAOP2;
typedef EAOP2 *PEAOP2;

// The file system is read-only: opens that would create, replace or write
// fail with ERROR_ACCESS_DENIED.
APIRET DosOpen(PCSZ pszFileName, PHFILE pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PEAOP2 peaop2);
APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual);
APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual);
APIRET DosClose(HFILE hFile);
