// The two boot-drive file probes: the kernel's internal revision and the
// installed service level, each read from a file on the boot drive.
//
// The file is read in fixed-size chunks through one static buffer. Each
// chunk is searched for a tag; the next chunk starts one tag length before
// the end of the previous one, so that a tag split across two chunks is
// found whole in the second:
//
//   OS2KRNL        chunks of 32768 at 0, 32751, 65502, ...
//                  "...Internal revision 14.104a_W4\r\n..."
//                   tag (17 bytes), separator, value (at most 15 bytes)
//   SYSLEVEL.OS2   chunks of 512 at 0, 504, 1008, ...
//                  "SYSLEVEL" at the tag; the value (at most 7 bytes,
//                  e.g. "XR04000") starts 42 bytes after the tag's first byte
//
// Only the bytes that the last read returned are searched and copied. When
// the value runs past them, the value is read again from the file at the
// value's own position.
#include <stdio.h>
#include <string.h>

#include "info/info.h"

#define NOT_DETERMINED "not determined\n"

#define KRNL_CHUNK 32768
#define LEVEL_CHUNK 512
#define MAX_VALUE 15 // the longest value of either probe

static CHAR KrnlChunk[KRNL_CHUNK];   // the kernel file's chunk buffer
static CHAR LevelChunk[LEVEL_CHUNK]; // the system level file's chunk buffer

typedef struct _PROBE {
  const CHAR *PathFormat; // one %s: the boot drive letter
  const CHAR *Tag;
  ULONG TagLen;
  CHAR *Chunk;
  ULONG ChunkSize;
  ULONG ValueStart; // counted from the tag's first byte
  ULONG ValueLen;   // characters, at most
  ULONG cbFile;     // DosOpen's initial size, which applies only to a new file
} PROBE;

static const PROBE KrnlProbe = {
    "%s:\\OS2KRNL", "Internal revision", 17, KrnlChunk, KRNL_CHUNK, 18, 15, 32768};
static const PROBE LevelProbe = {
    "%s:\\OS2\\INSTALL\\SYSLEVEL.OS2", "SYSLEVEL", 8, LevelChunk, LEVEL_CHUNK, 42, 7, 4096};

CHAR *FindString(const CHAR *find, ULONG findlen, CHAR *buf, ULONG buflen) {
  ULONG i, j;

  if (find == NULL || buf == NULL || findlen > buflen)
    return NULL;
  if (findlen == 0)
    return buf;
  for (i = 0; i <= buflen - findlen; i++) {
    if (buf[i] != find[0])
      continue;
    for (j = 1; j < findlen; j++)
      if (buf[i + j] != find[j])
        break;
    if (j == findlen)
      return &buf[i];
  }
  return NULL;
}

// Copies at most Len characters of Src into Dest, stopping at a zero byte,
// and terminates the text.
static void CopyValue(CHAR *Dest, const CHAR *Src, ULONG Len) {
  ULONG i;

  for (i = 0; i < Len && Src[i] != '\0'; i++)
    Dest[i] = Src[i];
  Dest[i] = '\0';
}

// Reads the value at file offset ValuePos into Value: whatever the file
// holds there, cut at the end of the file. Returns FALSE when the seek or a
// read fails.
static BOOL ReadValueAt(HFILE hFile, ULONG ValuePos, CHAR *Value, ULONG ValueLen) {
  ULONG NewPos = 0;
  ULONG Got = 0;
  ULONG cbRead;

  memset(Value, 0, MAX_VALUE + 1);
  if (DosSetFilePtr(hFile, (LONG)ValuePos, FILE_BEGIN, &NewPos) != NO_ERROR)
    return FALSE;
  while (Got < ValueLen) {
    cbRead = 0;
    if (DosRead(hFile, Value + Got, ValueLen - Got, &cbRead) != NO_ERROR)
      return FALSE;
    if (cbRead == 0 || cbRead > ValueLen - Got)
      break;
    Got += cbRead;
  }
  Value[Got] = '\0';
  return TRUE;
}

static void ProbeFile(const PROBE *p, CHAR *Dest, const CHAR *drv) {
  CHAR FileName[128];
  CHAR Value[MAX_VALUE + 1];
  HFILE hFile = NULLHANDLE;
  ULONG ulAction = 0;
  ULONG FilePtr;
  ULONG BytesRead = 0;
  CHAR *pFound;
  BOOL Error;
  ULONG TagAt;

  snprintf(FileName, sizeof FileName, p->PathFormat, drv);
  Error = FALSE;
  FilePtr = 0;
  pFound = NULL;
  Value[0] = '\0';

  if (DosOpen(FileName, &hFile, &ulAction, p->cbFile, FILE_NORMAL,
              OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
              OPEN_FLAGS_SEQUENTIAL | OPEN_FLAGS_NOINHERIT | OPEN_SHARE_DENYWRITE |
                  OPEN_ACCESS_READONLY,
              NULL) != NO_ERROR) {
    Error = TRUE;
  } else {
    if (DosRead(hFile, p->Chunk, p->ChunkSize, &BytesRead) != NO_ERROR) {
      Error = TRUE;
      BytesRead = 0;
    }
    if (BytesRead > p->ChunkSize) // never trust a count beyond the buffer
      BytesRead = p->ChunkSize;
    while (BytesRead > 0) {
      pFound = FindString(p->Tag, p->TagLen, p->Chunk, BytesRead);
      if (pFound != NULL)
        break;
      if (DosSetFilePtr(hFile, (LONG)(FilePtr + p->ChunkSize - p->TagLen), FILE_BEGIN, &FilePtr) !=
          NO_ERROR)
        Error = TRUE;
      if (DosRead(hFile, p->Chunk, p->ChunkSize, &BytesRead) != NO_ERROR) {
        Error = TRUE;
        BytesRead = 0;
      }
      if (BytesRead > p->ChunkSize)
        BytesRead = p->ChunkSize;
    }

    if (pFound != NULL && !Error) {
      TagAt = (ULONG)(pFound - p->Chunk);
      if (TagAt + p->ValueStart + p->ValueLen <= BytesRead)
        CopyValue(Value, pFound + p->ValueStart, p->ValueLen);
      else if (!ReadValueAt(hFile, FilePtr + TagAt + p->ValueStart, Value, p->ValueLen))
        Error = TRUE;
    }
    DosClose(hFile);
  }

  if (pFound == NULL || Error)
    strcpy(Dest, NOT_DETERMINED);
  else
    CopyValue(Dest, Value, p->ValueLen);
}

void GetKernelRev(CHAR *KernelRev, const CHAR *drv) {
  ProbeFile(&KrnlProbe, KernelRev, drv);
}

void GetCSDLevel(CHAR *CSDLevel, const CHAR *drv) {
  ProbeFile(&LevelProbe, CSDLevel, drv);
}
