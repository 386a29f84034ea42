// A hook for the snapshot tool: once the program's message loop first
// waits with its frame shown, every notebook page is captured into DIR
// (pageN.png and pageN.json), then WM_QUIT is posted.
#pragma once

// *pResult becomes 0 when every page was written, non-zero otherwise.
void PmArmSnapshot(const char *dir, int *pResult);
