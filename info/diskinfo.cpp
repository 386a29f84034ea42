// GetDiskInfo: the drive table, C: to Z:.
//
// For each drive: the allocation data, the volume data, and the file system
// attached to it. The attach query answers with an FSQBUFFER2 record of
// the length it returns:
//
//   offset 0  iType      16 bits  1 char device, 2 pseudo device, 3 local,
//                                 4 remote
//          2  cbName     16 bits
//          4  cbFSDName  16 bits
//          6  cbFSAData  16 bits
//          8  device name, cbName characters and a zero byte ("E:")
//             driver name, cbFSDName characters and a zero byte ("EXT4")
//             attach data, cbFSAData bytes (a remote drive's remote name)
//
// A record whose counts reach past its returned length is not trusted: the
// drive keeps its attach fields as after a failed attach query.
//
// A letter with no drive reads "N/A": its queries say there is no such
// drive, or that its root is not to be found. A drive that is there but does not
// answer its allocation or volume query (a network drive whose server is
// gone, a share the user may not read) keeps its name and still gets its
// attach fields; QueryRc holds the failed query's code, so that the pages
// can say why it shows no sizes.
//
// The file systems that got no letter are counted by type from the attach
// query by ordinal, FSA_FIRST_UNLETTERED on.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "info/info.h"

#define ATTACH_BUFFER 2048
#define ATTACH_HEADER 8 // the four 16-bit counts

// Allocation data, laid out as FSALLOCATE.
typedef struct _I1 {
  ULONG FileSysId;
  ULONG SectorNum;
  ULONG UnitNum;
  ULONG UnitAvail;
  USHORT BytesPerSector;
} INFO1;

// Volume data, laid out as FSINFO.
typedef struct _I2 {
  ULONG VolumeSerialNum;
  BYTE VolumeLength; // length of the label, not used
  CHAR VolumeLabel[21];
} INFO2;

static_assert(sizeof(INFO1) == 20, "INFO1 is laid out as FSALLOCATE");
static_assert(sizeof(INFO2) == 28, "INFO2 is laid out as FSINFO");

// Copies at most Len characters of Src into Dest, stopping at a zero byte,
// and terminates the text.
static void CopyText(CHAR *Dest, const CHAR *Src, ULONG Len) {
  ULONG i;

  for (i = 0; i < Len && Src[i] != '\0'; i++)
    Dest[i] = Src[i];
  Dest[i] = '\0';
}

static const CHAR *TypeTag(USHORT iType) {
  switch (iType) {
  case FSAT_CHARDEV:
    return "CHAR   ";
  case FSAT_PSEUDODEV:
    return "DEV    ";
  case FSAT_LOCALDRV:
    return "LOCAL  ";
  case FSAT_REMOTEDRV:
    return "REMOTE ";
  default:
    return "unknown";
  }
}

// Stores the attach record's type, driver name and (for a remote drive)
// attach data into d. Returns FALSE, writing nothing, when the record's
// counts reach past its length cbRecord.
static BOOL StoreAttach(DRIVE *d, const BYTE *pRecord, ULONG cbRecord) {
  USHORT iType, cbName, cbFSDName, cbFSAData;
  ULONG FSDNameAt, FSADataAt;
  ULONG Len;

  if (cbRecord < ATTACH_HEADER)
    return FALSE;
  memcpy(&iType, pRecord + 0, 2);
  memcpy(&cbName, pRecord + 2, 2);
  memcpy(&cbFSDName, pRecord + 4, 2);
  memcpy(&cbFSAData, pRecord + 6, 2);
  FSDNameAt = ATTACH_HEADER + (ULONG)cbName + 1;
  FSADataAt = FSDNameAt + (ULONG)cbFSDName + 1;
  if (FSADataAt + (ULONG)cbFSAData > cbRecord)
    return FALSE;

  strcpy(d->FS_iType, TypeTag(iType));

  Len = cbFSDName;
  if (Len > sizeof d->FS_FSDName - 1)
    Len = sizeof d->FS_FSDName - 1;
  CopyText(d->FS_FSDName, (const CHAR *)pRecord + FSDNameAt, Len);

  if (iType == FSAT_REMOTEDRV) {
    Len = cbFSAData;
    if (Len > sizeof d->FS_FSAData - 1)
      Len = sizeof d->FS_FSAData - 1;
    CopyText(d->FS_FSAData, (const CHAR *)pRecord + FSADataAt, Len);
  } else {
    d->FS_FSAData[0] = '\0';
  }
  return TRUE;
}

// Whether a query's code says that there is no drive.
static BOOL NoDrive(APIRET rc) {
  return rc == ERROR_INVALID_DRIVE || rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND;
}

// Counts the file systems without a letter into NoLetter, by the type
// their attach records give.
static void CountUnlettered(BYTE *pAttach) {
  ULONG Ordinal;
  ULONG cbAttach;
  USHORT iType;

  NoLetter.Local = 0;
  NoLetter.Remote = 0;
  for (Ordinal = FSA_FIRST_UNLETTERED; Ordinal < FSA_FIRST_UNLETTERED + 0xFFFF; Ordinal++) {
    cbAttach = ATTACH_BUFFER;
    if (DosQueryFSAttach(NULL, Ordinal, FSAIL_DRVNUMBER, (PFSQBUFFER2)pAttach, &cbAttach) !=
        NO_ERROR)
      break;
    if (cbAttach < ATTACH_HEADER)
      continue;
    memcpy(&iType, pAttach, 2);
    if (iType == FSAT_LOCALDRV)
      NoLetter.Local++;
    else if (iType == FSAT_REMOTEDRV)
      NoLetter.Remote++;
  }
}

void GetDiskInfo(void) {
  ULONG n;
  DRIVE *d;
  INFO1 I1;
  INFO2 I2;
  APIRET rcAlloc, rcVolume;
  BYTE *pAttach;
  ULONG cbAttach;

  for (n = 3; n <= 26; n++) {
    d = &Drv[n - 1];
    snprintf(d->Drv, sizeof d->Drv, "%c:", (int)(64 + n));

    memset(&I1, 0, sizeof I1);
    rcAlloc = DosQueryFSInfo(n, FSIL_ALLOC, &I1, sizeof I1);
    if (NoDrive(rcAlloc)) {
      strcpy(d->Drv, "N/A");
      continue;
    }
    memset(&I2, 0, sizeof I2);
    rcVolume = DosQueryFSInfo(n, FSIL_VOLSER, &I2, sizeof I2);
    if (NoDrive(rcVolume)) {
      strcpy(d->Drv, "N/A");
      continue;
    }

    if (rcVolume == NO_ERROR) {
      CopyText(d->VolumeLabel, I2.VolumeLabel, sizeof d->VolumeLabel - 1);
      d->VolumeSerialNum = I2.VolumeSerialNum;
    }
    if (rcAlloc == NO_ERROR) {
      d->SectorNum = I1.SectorNum;
      d->BytesPerSector = (ULONG)I1.BytesPerSector;
      d->UnitNum = I1.UnitNum;
      d->UnitAvail = I1.UnitAvail;
    }
    d->QueryRc = rcAlloc != NO_ERROR ? rcAlloc : rcVolume;

    // A buffer that cannot be had counts as a failed attach query.
    pAttach = (BYTE *)malloc(ATTACH_BUFFER);
    if (pAttach == NULL)
      continue;
    cbAttach = ATTACH_BUFFER;
    if (DosQueryFSAttach(d->Drv, n, FSAIL_QUERYNAME, (PFSQBUFFER2)pAttach, &cbAttach) == NO_ERROR) {
      if (cbAttach > ATTACH_BUFFER)
        cbAttach = ATTACH_BUFFER;
      StoreAttach(d, pAttach, cbAttach);
    }
    free(pAttach);
  }

  pAttach = (BYTE *)malloc(ATTACH_BUFFER);
  if (pAttach != NULL) {
    CountUnlettered(pAttach);
    free(pAttach);
  }
}
