// Basic types of the platform's programming interface.
//
// Widths follow the 32-bit platform: ULONG, LONG and BOOL are 32 bits,
// USHORT and SHORT 16 bits. Handles and message parameters are
// pointer-sized so that they can carry addresses on a 64-bit host.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef uint32_t BOOL;
typedef void VOID;

typedef ULONG *PULONG;
typedef LONG *PLONG;
typedef USHORT *PUSHORT;
typedef SHORT *PSHORT;
typedef UCHAR *PUCHAR;
typedef BYTE *PBYTE;
typedef CHAR *PCH;
typedef CHAR *PCHAR;
typedef CHAR *PSZ;
typedef const CHAR *PCSZ;
typedef void *PVOID;
typedef BOOL *PBOOL;

typedef ULONG APIRET;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles. 0 is never a valid handle.
typedef uintptr_t LHANDLE;
#define NULLHANDLE ((LHANDLE)0)

typedef LHANDLE HFILE;
typedef HFILE *PHFILE;
typedef LHANDLE HMODULE;
