// The directory of the resources bound into the executable.
#include "resources/dialogs.h"

const RESDIR ResourceDirectory = {4, PageDialogs, 5, ProgramIcons, 1, ProgramAccelTables};
