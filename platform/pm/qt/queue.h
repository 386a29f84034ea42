// The message queue and the delivery of messages to window procedures.
#pragma once

#include "windows.h"

// Calls a window's procedure (default processing for a window without one).
MRESULT PmCallProc(PMWND *pw, ULONG msg, MPARAM mp1, MPARAM mp2);
// A session's queue starts empty, and its clock (QMSG's time) at 0.
void PmQueueStart();
void PmQueueClear();
