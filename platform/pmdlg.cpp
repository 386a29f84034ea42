// Dialogs from the templates bound into the executable, the dialog font
// and dialog units, and the icons.
#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <map>

#include "pmint.h"
#include "qt/pmwidgets.h"

// ---- resources ----------------------------------------------------------------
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
  g_iconCache.clear();
}

QPixmap PmIconPixmap(ULONG id, int cxWanted) {
  const ICONDEF *pi = PmFindIcon(id);
  if (!pi || !PmAppReady())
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
  if (!pi || !PmAppReady())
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

// ---- the dialog font --------------------------------------------------------
// The dialogs use the application font, made smaller in half points until
// a 300 x 190 unit page fits the page area of a notebook filling a
// 570 x 479 window. Under a window manager the decorations take part of
// the window, so a title bar and borders are allowed for.
// The major tab size of the first notebook whose tabs were sized, or 0, 0.
static void SizedTabs(LONG *pcx, LONG *pcy) {
  *pcx = *pcy = 0;
  for (PMWND *pw : PmAllWindows())
    if (pw->kind == PMK_NOTEBOOK && pw->cxTab > 0) {
      *pcx = pw->cxTab;
      *pcy = pw->cyTab;
      return;
    }
}

static QSize ReferencePageArea(const QFont &fontNotebook, LONG cxTab, LONG cyTab) {
  bool decorated = PmDecorated();
  QSize client(570 - (decorated ? 10 : 0), 479 - (decorated ? 36 : 0));
  PMWND nb{};
  QFontMetrics fm(fontNotebook);
  nb.cxTab = cxTab;
  nb.cyTab = cyTab;
  if (nb.cxTab <= 0) {
    nb.cxTab = fm.horizontalAdvance(QStringLiteral("~Memory")) + 10;
    nb.cyTab = fm.ascent() + fm.descent() + 6;
  }
  return PmNotebookGeometry(&nb, client, fontNotebook).rcPageArea.size();
}

static bool PageFits(const QFont &f, QSize area) {
  LONG x, y, cx, cy;
  PmDuToPixels(f, 0, 0, 300, 190, &x, &y, &cx, &cy);
  return cx <= area.width() && cy <= area.height();
}

QFont PmDialogFont() {
  // Every dialog of a run uses the same font: it is worked out once for
  // the application font and the notebook's tabs it was worked out for.
  static QFont s_appFont, s_dialogFont;
  static LONG s_cxTab = -1, s_cyTab = -1;
  static bool s_known = false;
  LONG cxTab, cyTab;
  SizedTabs(&cxTab, &cyTab);
  if (s_known && s_cxTab == cxTab && s_cyTab == cyTab && s_appFont == QApplication::font())
    return s_dialogFont;

  QFont f = QApplication::font();
  s_appFont = f;
  QSize area = ReferencePageArea(f, cxTab, cyTab);
  for (int i = 0; i < 200 && !PageFits(f, area); ++i) { // the floors below end it
    if (f.pointSizeF() > 0) {
      if (f.pointSizeF() <= 5.0)
        break;
      f.setPointSizeF(f.pointSizeF() - 0.5);
    } else {
      if (f.pixelSize() <= 7)
        break;
      f.setPixelSize(f.pixelSize() - 1);
    }
  }
  s_dialogFont = f;
  s_cxTab = cxTab;
  s_cyTab = cyTab;
  s_known = true;
  return f;
}

void PmDuToPixels(const QFont &f, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                  LONG *pcx, LONG *pcy) {
  // the units of the last font asked for are kept: a dialog's controls
  // all ask with the dialog's font
  static QFont s_font;
  static double s_ux = 0, s_uy = 0;
  if (s_ux == 0 || !(f == s_font)) {
    QFontMetricsF fm(f);
    s_font = f;
    s_ux = fm.averageCharWidth() / 4.0;
    s_uy = fm.height() / 8.0;
  }
  double ux = s_ux, uy = s_uy;
  // the far edges are rounded too, so that adjacent controls meet exactly
  *px = std::lround(x * ux);
  *py = std::lround(y * uy);
  *pcx = std::lround((x + cx) * ux) - *px;
  *pcy = std::lround((y + cy) * uy) - *py;
}

// A static's presentation parameter "columns U": character cells of U
// dialog units of fontDialog.
double PmColumnsCell(const QFont &fontDialog, PCSZ pszPresParam) {
  double units = 0;
  if (!pszPresParam || sscanf(pszPresParam, "columns %lf", &units) != 1 || units <= 0 ||
      units >= 100)
    return 0;
  LONG x, y, cx, cy;
  PmDuToPixels(fontDialog, 0, 0, 1000, 8, &x, &y, &cx, &cy);
  return units * cx / 1000.0;
}

// A column's words are kept together: only two or more blanks in a row
// part one column from the next ("Total KB   Avail KB" is two).
std::vector<PMWORD> PmCellWords(const QString &text, double cxCell) {
  std::vector<PMWORD> words;
  const QChar blank(QLatin1Char(' '));
  for (int i = 0; i < text.size();) {
    if (text[i] == blank) {
      ++i;
      continue;
    }
    int j = i;
    while (j < text.size() && !(text[j] == blank && (j + 1 >= text.size() || text[j + 1] == blank)))
      ++j;
    words.push_back({i * cxCell, text.mid(i, j - i)});
    i = j;
  }
  return words;
}

double PmTextWidth(const QFont &f, const QString &text, double cxCell) {
  QFontMetricsF fm(f);
  if (cxCell <= 0)
    return fm.horizontalAdvance(text);
  double cx = 0;
  for (const PMWORD &w : PmCellWords(text, cxCell))
    cx = std::max(cx, w.x + fm.horizontalAdvance(w.word));
  return cx;
}

// ---- loading ------------------------------------------------------------------
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams) {
  (void)hmod;
  if (!PmAppReady())
    return NULLHANDLE;
  PMWND *pp = PmFind(hwndParent);
  if (hwndParent != HWND_DESKTOP && (!pp || pp->fDestroying)) // as WinCreateWindow
    return NULLHANDLE;
  if (hwndOwner && hwndOwner != HWND_DESKTOP && !PmFind(hwndOwner))
    return NULLHANDLE;
  const DLGTEMPLATEDEF *pt = PmFindDialog(idDlg);
  if (!pt)
    return NULLHANDLE;

  QFont font = PmDialogFont();
  HWND hwndDlg = PmNewWindow(PMK_DIALOG, hwndParent, hwndOwner, pt->id, pt->flStyle);
  PMWND *pd = PmFind(hwndDlg);
  pd->pfn = pfnDlgProc ? pfnDlgProc : WinDefDlgProc;
  pd->text = PmTemplateText(pt->pszTitle, pt->codePage).toUtf8().toStdString();
  QWidget *parentW = PmParentWidget(hwndParent);
  PmDialogWidget *w = new PmDialogWidget(parentW);
  if (!parentW)
    w->setWindowFlags(Qt::Dialog);
  w->setFont(font);
  PmBindWidget(w, hwndDlg);
  pd->w = w;
  pd->fHasDU = TRUE;
  pd->dux = pt->x;
  pd->duy = pt->y;
  pd->ducx = pt->cx;
  pd->ducy = pt->cy;
  PmDuToPixels(font, pt->x, pt->y, pt->cx, pt->cy, &pd->x, &pd->y, &pd->cx, &pd->cy);
  pd->cxNotified = pd->cx;
  pd->cyNotified = pd->cy;
  PmSetControlText(pd);
  PmApplyGeometry(pd);

  // the controls, in the template's order
  std::vector<HWND> tabStops;
  for (ULONG i = 0; i < pt->cItems; ++i) {
    const DLGITEMDEF &it = pt->pItems[i];
    LONG x, y, cx, cy;
    PmDuToPixels(font, it.x, it.y, it.cx, it.cy, &x, &y, &cx, &cy);
    std::string text = PmTemplateText(it.pszText, pt->codePage).toUtf8().toStdString();
    HWND hc = WinCreateWindow(hwndDlg, it.pszClass, text.c_str(), it.flStyle, x, y, cx, cy, hwndDlg,
                              HWND_BOTTOM, it.id, NULL, NULL);
    PMWND *pc = PmFind(hc);
    if (!pc)
      continue;
    if (it.pszPresParam && pc->kind == PMK_STATIC) {
      pc->cxCell = PmColumnsCell(font, it.pszPresParam);
      PmApplyGeometry(pc);
    }
    pc->fHasDU = TRUE;
    pc->dux = it.x;
    pc->duy = it.y;
    pc->ducx = it.cx;
    pc->ducy = it.cy;
    if (it.flStyle & WS_TABSTOP)
      tabStops.push_back(hc);
  }
  // the Tab order among the tab stops is set when the controls get their
  // widgets, with the dialog's first showing
  for (HWND hc : tabStops) {
    PMWND *pc = PmFind(hc);
    if (!(pc->flStyle & WS_DISABLED) && (pc->flStyle & WS_VISIBLE)) {
      pd->hwndFocusInit = hc;
      break;
    }
  }

  // the procedure initialises the dialog before it is handed out
  MRESULT mr = PmCallProc(pd, WM_INITDLG, MPFROMHWND(pd->hwndFocusInit), MPFROMP(pCreateParams));
  pd = PmFind(hwndDlg);
  if (!pd)
    return NULLHANDLE;
  if (mr)
    pd->hwndFocusInit = NULLHANDLE; // the procedure placed the focus itself
  if (pt->flStyle & WS_VISIBLE) {
    w->show();
    if (PMWND *pf = PmWithWidget(PmFind(pd->hwndFocusInit)); pf && pf->w)
      pf->w->setFocus(Qt::OtherFocusReason);
  }
  return hwndDlg;
}

MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  (void)mp2;
  if (!PmFind(hwnd))
    return (MRESULT)0;
  switch (msg) {
  case WM_INITDLG:
    return (MRESULT)FALSE;
  case WM_COMMAND:
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return (MRESULT)0;
  case WM_CLOSE:
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
    return (MRESULT)0;
  default:
    return (MRESULT)0;
  }
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  PMWND *pd = PmFind(hwndDlg);
  if (!pd || !pd->w)
    return FALSE;
  pd->ulResult = usResult;
  pd->w->hide();
  return TRUE;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
  HWND hwnd = WinWindowFromID(hwndDlg, idItem);
  if (!hwnd)
    return FALSE;
  return WinSetWindowText(hwnd, pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
  HWND hwnd = WinWindowFromID(hwndDlg, idItem);
  if (!hwnd)
    return 0;
  return (ULONG)WinQueryWindowText(hwnd, cchBufferMax, pchBuffer);
}
