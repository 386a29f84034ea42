// The snapshot tool's capture: once the program's message loop first
// waits with a frame shown, every page of its notebook is captured into
// DIR (pageN.png and pageN.json), then WM_QUIT is posted. It installs
// itself as the window manager's idle hook.
#pragma once

// *pResult becomes 0 when every page was written, non-zero otherwise.
void ArmSnapshot(const char *dir, int *pResult);
