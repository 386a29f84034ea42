// Dialog units, the font a dialog fits in, and texts laid out in
// character cells.
#include "units.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

void PmDialogUnits(const QFont &f, double *pux, double *puy) {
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
  *pux = s_ux;
  *puy = s_uy;
}

void PmDuToPixels(const QFont &f, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                  LONG *pcx, LONG *pcy) {
  double ux, uy;
  PmDialogUnits(f, &ux, &uy);
  PmUnitsToPixels(ux, uy, x, y, cx, cy, px, py, pcx, pcy);
}

void PmUnitsToPixels(double ux, double uy, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                     LONG *pcx, LONG *pcy) {
  *px = std::lround(x * ux);
  *py = std::lround(y * uy);
  *pcx = std::lround((x + cx) * ux) - *px;
  *pcy = std::lround((y + cy) * uy) - *py;
}

namespace {

bool Fits(const QFont &f, SHORT cx, SHORT cy, QSize area) {
  LONG x, y, cxPixels, cyPixels;
  PmDuToPixels(f, 0, 0, cx, cy, &x, &y, &cxPixels, &cyPixels);
  return cxPixels <= area.width() && cyPixels <= area.height();
}

} // namespace

QFont PmFontToFit(const QFont &base, SHORT cx, SHORT cy, QSize area) {
  // The answers of a run are kept: every page of a notebook asks for the
  // same area, and again whenever the notebook is sized.
  using KEY = std::tuple<QString, SHORT, SHORT, int, int>;
  static std::map<KEY, QFont> s_fitted;
  KEY key{base.key(), cx, cy, area.width(), area.height()};
  if (auto it = s_fitted.find(key); it != s_fitted.end())
    return it->second;
  QFont f = base;
  for (int i = 0; i < 200 && !Fits(f, cx, cy, area); ++i) { // the floors below end it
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
  s_fitted[key] = f;
  return f;
}

double PmColumnsUnits(PCSZ pszPresParam) {
  double units = 0;
  if (!pszPresParam || sscanf(pszPresParam, "columns %lf", &units) != 1 || units <= 0 ||
      units >= 100)
    return 0;
  return units;
}

double PmColumnsCell(const QFont &f, double units) {
  if (units <= 0)
    return 0;
  LONG x, y, cx, cy;
  PmDuToPixels(f, 0, 0, 1000, 8, &x, &y, &cx, &cy);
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
