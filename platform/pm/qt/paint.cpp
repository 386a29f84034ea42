// Lines and marks that the controls draw alike.
#include "paint.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

// Four edges t wide along the inside of rf.
static void FillEdges(QPainter &p, const QRectF &rf, qreal t, const QColor &c) {
  p.fillRect(QRectF(rf.left(), rf.top(), rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.bottom() - t, rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.top() + t, t, rf.height() - 2 * t), c);
  p.fillRect(QRectF(rf.right() - t, rf.top() + t, t, rf.height() - 2 * t), c);
}

// A one-unit frame along the inside of r. At a fractional scale a one-unit
// line falls between device pixels and an edge on the widget's border can be
// clipped away; four filled edges of a whole number of device pixels each
// always land inside the widget's pixels.
void PmFrameRect(QPainter &p, const QRect &r, const QColor &c) {
  qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
  qreal t = std::max(1.0, std::floor(dpr)) / dpr;
  QRectF rf(r);
  if (rf.width() < 2 * t || rf.height() < 2 * t) {
    p.fillRect(rf, c);
    return;
  }
  FillEdges(p, rf, t, c);
}

// A line of the palette's role, visible on the window's colour. Dark themes
// often give Dark and Mid nearly the window's own shade; the line is then
// drawn between the window's colour and its text's.
QColor PmLineColor(const QPalette &pal, QPalette::ColorRole role) {
  QColor c = pal.color(role), bg = pal.color(QPalette::Window);
  if (std::abs(c.lightnessF() - bg.lightnessF()) >= 0.12)
    return c;
  QColor t = pal.color(QPalette::WindowText);
  const float k = 0.45f;
  return QColor::fromRgbF(bg.redF() + (t.redF() - bg.redF()) * k,
                          bg.greenF() + (t.greenF() - bg.greenF()) * k,
                          bg.blueF() + (t.blueF() - bg.blueF()) * k);
}

static double Luminance(const QColor &c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double PmContrast(const QColor &a, const QColor &b) {
  double la = Luminance(a) + 0.05, lb = Luminance(b) + 0.05;
  return la > lb ? la / lb : lb / la;
}

// The default button's mark is the style's (a darker edge, or an accent
// colour round the whole button); the focus ring runs inside it, round the
// text, and stays plain to see whatever the palette. Styles shade the
// ground (a button's face runs lighter and darker, a default button's takes
// on the accent colour), so the highlight serves only where it stands out
// well from the ground's own colour; the text colour, which the style keeps
// readable on its ground, serves everywhere else.
void PmFocusRing(QPainter &p, const QRect &r, const QPalette &pal, QPalette::ColorRole ground) {
  QColor bg = pal.color(ground), c = pal.color(QPalette::Highlight);
  if (PmContrast(c, bg) < 4.5)
    c = pal.color(ground == QPalette::Button ? QPalette::ButtonText
                  : ground == QPalette::Base ? QPalette::Text
                                             : QPalette::WindowText);
  qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
  qreal t = std::max(2.0, std::round(2 * dpr)) / dpr;
  QRectF rf(r);
  if (rf.width() >= 3 * t && rf.height() >= 3 * t)
    FillEdges(p, rf, t, c);
}
