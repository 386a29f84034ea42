// A seam for tools that run a program on this window manager and look at
// what it shows (a snapshot tool, a test driver): not for programs
// themselves, which call only pmwin.h.
#pragma once

#include "pmwin.h"

// Called by the message loop each time it is about to wait because its
// queue is empty (WinGetMsg with nothing to return): the program has done
// all it was asked so far. nullptr takes the hook away.
typedef void (*PFNPMIDLE)(void *pv);
void PmSetIdleHook(PFNPMIDLE pfnIdle, void *pv);

// Lets the window system deliver what it has for up to msWait
// milliseconds (0: only what is there now): paints, sizes, exposures.
void PmPumpEvents(ULONG msWait);

// Whether a top level window is on the screen: shown, and, under a window
// system, mapped and exposed.
BOOL PmWindowOnScreen(HWND hwnd);

// An image of a window as it is drawn now, as PNG bytes: their count, or
// 0 when there is none. pb receives them when cbMax is large enough (call
// once with cbMax 0 to learn the count).
ULONG PmWindowImagePng(HWND hwnd, PBYTE pb, ULONG cbMax);

// A window's text as the window manager shows it, in UTF-8 (a text that
// is not UTF-8 is in code page 850), like WinQueryWindowText otherwise.
LONG PmQueryWindowTextUtf8(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
