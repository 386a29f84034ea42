// The notebook's accessible interface, and the toolkit's factory that
// gives every window its interface.
#pragma once

// Makes the window manager's interfaces the ones the toolkit hands out for
// its windows' widgets (once per session: the toolkit's own factory, put
// back by a new application object, must not come first).
void PmInstallAccessibility();
