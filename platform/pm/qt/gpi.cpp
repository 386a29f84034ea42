// Presentation spaces: the font of a window, its metrics and text extents.
#include <QFontInfo>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <map>

#include "realize.h"
#include "text.h"

namespace {
// The font is copied when the space is opened, so a later change of the window's font does not
// alter what an open space measures.
struct PS {
  HWND hwnd;
  QFont font;
};
std::map<HPS, PS> g_ps;
// Counts up and takes no released number back, so a stale handle finds no entry.
HPS g_hpsNext = 0x20000;

void CopyName(CHAR *dst, const QString &s) {
  QByteArray b = s.toUtf8();
  size_t n = std::min<size_t>((size_t)b.size(), FACESIZE - 1);
  memcpy(dst, b.constData(), n);
  dst[n] = '\0';
}
} // namespace

HPS WinGetPS(HWND hwnd) {
  PMWND *pw = PmWithWidget(PmFind(hwnd));
  if (!pw || !pw->w)
    return NULLHANDLE;
  HPS hps = g_hpsNext++;
  g_ps[hps] = PS{hwnd, pw->w->font()};
  return hps;
}

BOOL WinReleasePS(HPS hps) {
  // The erase count doubles as the answer: a second release of the same handle gives FALSE.
  return g_ps.erase(hps) ? TRUE : FALSE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  auto it = g_ps.find(hps);
  // A negative length must stop here: cast to size_t below, it would become huge and copy the
  // whole structure.
  if (it == g_ps.end() || !pfmMetrics || lMetricsLength < 0)
    return FALSE;
  const QFont &f = it->second.font;
  QFontMetrics fm(f);
  QFontInfo fi(f);
  FONTMETRICS m;
  // Fields not set below reach the caller as zero.
  memset(&m, 0, sizeof(m));
  CopyName(m.szFamilyname, fi.family());
  CopyName(m.szFacename,
           fi.family() +
               (fi.styleName().isEmpty() ? QString() : QLatin1Char(' ') + fi.styleName()));
  m.usCodePage = 850;
  m.lEmHeight = fi.pixelSize() > 0 ? fi.pixelSize() : fm.height();
  m.lXHeight = fm.xHeight();
  m.lMaxAscender = fm.ascent();
  m.lMaxDescender = fm.descent();
  m.lLowerCaseAscent = fm.ascent();
  m.lLowerCaseDescent = fm.descent();
  // With ascent 15, descent 4 and a pixel size of 16 this gives 3; a negative difference becomes
  // 0.
  m.lInternalLeading = std::max(0, fm.ascent() + fm.descent() - fi.pixelSize());
  m.lExternalLeading = fm.leading();
  m.lAveCharWidth = fm.averageCharWidth();
  m.lMaxCharInc = fm.maxWidth();
  m.lEmInc = fm.horizontalAdvance(QLatin1Char('M'));
  m.lMaxBaselineExt = fm.ascent() + fm.descent();
  // A caller may ask for just the leading bytes; nothing past lMetricsLength is written.
  size_t n = std::min<size_t>((size_t)lMetricsLength, sizeof(m));
  memcpy(pfmMetrics, &m, n);
  return TRUE;
}

// The box is measured from the start of the text on the baseline.
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints) {
  auto it = g_ps.find(hps);
  if (it == g_ps.end() || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 ||
      (lCount2 > 0 && !aptlPoints))
    return FALSE;
  QFontMetrics fm(it->second.font);
  // lCount1 counts bytes before conversion, so pchString needs no terminator.
  QString s = PmText(std::string(pchString ? pchString : "", (size_t)lCount1));
  LONG cx = fm.horizontalAdvance(s);
  POINTL box[TXTBOX_COUNT];
  // y grows upwards: ascent 12 and descent 3 give a top of 12 and a bottom of -3.
  box[TXTBOX_TOPLEFT] = POINTL{0, fm.ascent()};
  box[TXTBOX_BOTTOMLEFT] = POINTL{0, -fm.descent()};
  box[TXTBOX_TOPRIGHT] = POINTL{cx, fm.ascent()};
  box[TXTBOX_BOTTOMRIGHT] = POINTL{cx, -fm.descent()};
  box[TXTBOX_CONCAT] = POINTL{cx, 0};
  for (LONG i = 0; i < lCount2 && i < TXTBOX_COUNT; ++i)
    aptlPoints[i] = box[i];
  return TRUE;
}
