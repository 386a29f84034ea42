// The resources bound into the executable: the dialog templates and the
// icons, each image an XPM image.
#include "resources.h"

#include <cstdio>
#include <cstdlib>
#include <map>

// Finds dialog templates, icons and accelerator tables by scanning ResourceDirectory for an id;
// the first match wins, and nullptr means none. The icon functions build on that lookup and decode
// XPM images: PmIconPixmap picks one image for a width and caches it, PmIconFromResource gathers
// them all afresh on each call. Both give an empty result before the session is ready or when it
// is headless.
const DLGTEMPLATEDEF *PmFindDialog(ULONG id) {
  for (ULONG i = 0; i < ResourceDirectory.cDialogs; ++i)
    if (ResourceDirectory.pDialogs[i].id == id)
      return &ResourceDirectory.pDialogs[i];
  return nullptr;
}

const ICONDEF *PmFindIcon(ULONG id) {
  for (ULONG i = 0; i < ResourceDirectory.cIcons; ++i)
    if (ResourceDirectory.pIcons[i].id == id)
      return &ResourceDirectory.pIcons[i];
  return nullptr;
}

const ACCELTABLEDEF *PmFindAccelTable(ULONG id) {
  for (ULONG i = 0; i < ResourceDirectory.cAccelTables; ++i)
    if (ResourceDirectory.pAccelTables[i].id == id)
      return &ResourceDirectory.pAccelTables[i];
  return nullptr;
}

// An XPM image opens with "<width> <height> <colours> <chars per pixel>".
static bool XpmHeader(const char *const *xpm, int *pcx, int *pcy, int *pcColors) {
  if (!xpm || !xpm[0])
    return false;
  int cpp = 0;
  return sscanf(xpm[0], "%d %d %d %d", pcx, pcy, pcColors, &cpp) == 4 && *pcx > 0 && *pcy > 0;
}

// Icons are decoded once; the pixmaps live until the application ends.
static std::map<std::pair<ULONG, int>, QPixmap> g_iconCache;

void PmDropIconCache() {
  // WinTerminate does this before it deletes the application, which the pixmaps must not outlive.
  g_iconCache.clear();
}

QPixmap PmIconPixmap(ULONG id, int cxWanted) {
  const ICONDEF *pi = PmFindIcon(id);
  // Leaves before the cache is touched, so an empty answer given too early is not remembered.
  if (!pi || !PmAppReady() || PmHeadless())
    return QPixmap();
  auto key = std::make_pair(id, cxWanted);
  auto it = g_iconCache.find(key);
  if (it != g_iconCache.end())
    return it->second;
  int best = -1, bestDist = 0, bestColors = 0;
  for (ULONG i = 0; i < pi->cImages; ++i) {
    int cx, cy, cColors;
    if (!XpmHeader(pi->apImages[i], &cx, &cy, &cColors))
      continue;
    int dist = std::abs(cx - cxWanted);
    // Wanting 32 from images 16, 32 (16 colours) and 32 (256 colours), the distances are 16, 0, 0
    // and the third wins; on a full tie the earlier image stays.
    if (best < 0 || dist < bestDist || (dist == bestDist && cColors > bestColors)) {
      best = (int)i;
      bestDist = dist;
      bestColors = cColors;
    }
  }
  QPixmap pm = best < 0 ? QPixmap() : QPixmap(pi->apImages[best]);
  g_iconCache[key] = pm;
  return pm;
}

QIcon PmIconFromResource(ULONG id) {
  QIcon icon;
  const ICONDEF *pi = PmFindIcon(id);
  if (!pi || !PmAppReady() || PmHeadless())
    return icon;
  for (ULONG i = 0; i < pi->cImages; ++i) {
    int cx, cy, cColors;
    if (!XpmHeader(pi->apImages[i], &cx, &cy, &cColors))
      continue;
    QPixmap pm(pi->apImages[i]);
    if (!pm.isNull())
      icon.addPixmap(pm);
  }
  return icon;
}

ULONG PmIconIdOf(const PMWND *pw) {
  if (pw->text.size() < 2 || pw->text[0] != '#')
    return 0;
  // "#12" gives 12; "#abc" has no digits and gives 0.
  return strtoul(pw->text.c_str() + 1, nullptr, 10);
}
