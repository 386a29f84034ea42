// Lines and marks that the controls draw alike.
#include "paint.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <algorithm>
#include <cmath>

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
  p.fillRect(QRectF(rf.left(), rf.top(), rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.bottom() - t, rf.width(), t), c);
  p.fillRect(QRectF(rf.left(), rf.top() + t, t, rf.height() - 2 * t), c);
  p.fillRect(QRectF(rf.right() - t, rf.top() + t, t, rf.height() - 2 * t), c);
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

// A focus mark drawn whether or not the keyboard has moved the focus yet:
// styles that wait for that (Fusion) would show no focus at all after the
// program put it somewhere.
void PmFocusMark(QPainter &p, QWidget *w, const QRect &r) {
  QStyleOptionFocusRect o;
  o.initFrom(w);
  o.rect = r;
  o.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
  o.backgroundColor = w->palette().color(QPalette::Window);
  w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, w);
}
