// Dialog units and the dialog font. A dialog unit is a quarter of the
// dialog font's average character width across and an eighth of its
// height up; a template gives its dialog's size and its controls' places
// in these units.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <vector>

#include "pm/pmwin.h"

// The pixels of one dialog unit across and up in a font.
void PmDialogUnits(const QFont &f, double *pux, double *puy);
// The units of a session that shows nothing (WI_NODISPLAY), where there is
// no font to measure: those of a font of 8 by 16 pixels.
constexpr double kNominalUnitX = 2.0, kNominalUnitY = 2.0;
// Dialog units to pixels, in units of ux by uy pixels, or in a font. The
// far edges are rounded too, so that adjacent controls meet exactly.
void PmUnitsToPixels(double ux, double uy, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                     LONG *pcx, LONG *pcy);
void PmDuToPixels(const QFont &f, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                  LONG *pcx, LONG *pcy);
// The font a dialog of cx x cy units is laid out in to fit area: the
// largest, in steps of half a point (or a pixel), that is no larger than
// base and in which the dialog fits; base itself when it fits, the
// smallest readable size when nothing does.
QFont PmFontToFit(const QFont &base, SHORT cx, SHORT cy, QSize area);

// A static's presentation parameter "columns U" (PP_COLUMNS): character
// cells of U dialog units. Its units, or 0 for none.
double PmColumnsUnits(PCSZ pszPresParam);
// The width in pixels of a character cell of that many units in a font.
double PmColumnsCell(const QFont &f, double units);
// Where each word of a text laid out in cells of cxCell pixels starts (x),
// and the width the whole text takes.
struct PMWORD {
  double x;
  QString word;
};
std::vector<PMWORD> PmCellWords(const QString &text, double cxCell);
double PmTextWidth(const QFont &f, const QString &text, double cxCell);
