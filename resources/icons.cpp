// The program's icons; the images are drawn by icons/make_icons.py.
#include "resources/dialogs.h"
#include "resources/resid.h"

#include "icons/local16m.xpm"
#include "icons/local32.xpm"
#include "icons/main64.xpm"
#include "icons/memory16m.xpm"
#include "icons/memory20m.xpm"
#include "icons/memory32.xpm"
#include "icons/memory32m.xpm"
#include "icons/memory40.xpm"
#include "icons/remote32.xpm"
#include "icons/system32.xpm"

static const char *const *const MainImages[] = {xpmMain64};
static const char *const *const SystemImages[] = {xpmSystem32};
// 32 x 32 in 16 colours; 16 x 16, 20 x 20 and 32 x 32 in two colours;
// 40 x 40 in 16 colours for a 1024 x 768 display
static const char *const *const MemoryImages[] = {xpmMemory32, xpmMemory16m, xpmMemory20m,
                                                  xpmMemory32m, xpmMemory40};
static const char *const *const LocalImages[] = {xpmLocal32, xpmLocal16m};
static const char *const *const RemoteImages[] = {xpmRemote32};

const ICONDEF ProgramIcons[5] = {
    {ID_MAINICON, 1, MainImages}, {IDI_PAGE1, 1, SystemImages}, {IDI_PAGE2, 5, MemoryImages},
    {IDI_PAGE3, 2, LocalImages},  {IDI_PAGE4, 1, RemoteImages},
};
