// The records that the collectors fill and the page fillers read.
//
// All of them start zeroed (empty texts, FALSE, 0) and live for the whole
// run.
#include "info/info.h"

SYS Sys;
MEM Mem;
DRIVE Drv[26];
NOLETTER NoLetter;

// Receives one 32-bit value of each DosQuerySysInfo call whose value fits
// 32 bits; the memory sizes and the millisecond count use 8-byte buffers.
ULONG Buf;
