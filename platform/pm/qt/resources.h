// The resources bound into the executable: dialog templates and icons.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "pm/pmwin.h"
#include "windows.h"

const DLGTEMPLATEDEF *PmFindDialog(ULONG id);
const ICONDEF *PmFindIcon(ULONG id);
const ACCELTABLEDEF *PmFindAccelTable(ULONG id);
// All the images of an icon, for a window's icon.
QIcon PmIconFromResource(ULONG id);
// The image of an icon closest to cxWanted pixels across (the one with the
// more colours among equals), decoded once.
QPixmap PmIconPixmap(ULONG id, int cxWanted);
void PmDropIconCache();
// The icon an icon static names with its text, "#<id>"; 0 for none.
ULONG PmIconIdOf(const PMWND *pw);
