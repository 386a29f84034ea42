// The main window's accelerator table: the keys that copy the page on top
// to the clipboard, Ctrl+Ins as the platform has it and Ctrl+C as the
// desktop has it.
#include "pmwin.h"
#include "resources/dialogs.h"
#include "resources/resid.h"

static const ACCEL MainAccels[] = {
    {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, IDM_COPY},
    {AF_CHAR | AF_CONTROL, 'c', IDM_COPY},
};

const ACCELTABLEDEF ProgramAccelTables[1] = {
    {ID_MAINACCEL, {sizeof MainAccels / sizeof MainAccels[0], 850, MainAccels}},
};
