// The dialog templates and icons bound into the executable.
#pragma once

#include "pmwin.h"

extern const DLGTEMPLATEDEF PageDialogs[4];
extern const ICONDEF ProgramIcons[5];
