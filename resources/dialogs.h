// The dialog templates, icons and accelerator tables bound into the
// executable.
#pragma once

#include "pmwin.h"

extern const DLGTEMPLATEDEF PageDialogs[4];
extern const ICONDEF ProgramIcons[5];
extern const ACCELTABLEDEF ProgramAccelTables[1];
