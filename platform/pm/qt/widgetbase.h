// What every widget of a window does: a size the toolkit gives it is told
// to the window manager, which lays out and reports it.
#pragma once

#include <QResizeEvent>
#include <QWidget>

#include "geometry.h"

// Marks the widgets made for windows, bound to their windows or not yet.
struct PmWidgetTag {
  virtual ~PmWidgetTag() = default;
};

template <class Base> class PmWidget : public Base, public PmWidgetTag {
public:
  using Base::Base;

protected:
  void resizeEvent(QResizeEvent *e) override {
    Base::resizeEvent(e);
    PmWidgetResized(this);
  }
};
