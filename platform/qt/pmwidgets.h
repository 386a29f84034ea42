// The widgets that stand for the window manager's windows.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <vector>

#include "pmint.h"

// The frame: a top level window; the window system draws its decorations.
// A frame made inside another window is a child of that window's widget.
class PmFrameWidget : public QWidget {
public:
  explicit PmFrameWidget(Qt::WindowFlags fl, QWidget *parent = nullptr);
  // whether the window system has told the size of its decorations
  bool fMarginsKnown = false;

protected:
  void closeEvent(QCloseEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void moveEvent(QMoveEvent *e) override;
  void showEvent(QShowEvent *e) override;
};

// A window of a registered class (the frame's client, for one).
class PmWindowWidget : public QWidget {
public:
  explicit PmWindowWidget(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

// A dialog built from a template.
class PmDialogWidget : public QWidget {
public:
  explicit PmDialogWidget(QWidget *parent);

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void showEvent(QShowEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

class PmStaticWidget : public QWidget {
public:
  explicit PmStaticWidget(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

class PmButtonWidget : public QPushButton {
public:
  explicit PmButtonWidget(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};

class PmEntryWidget : public QLineEdit {
public:
  explicit PmEntryWidget(QWidget *parent);
  BOOL fMargin = FALSE;

protected:
  void paintEvent(QPaintEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
};

// Where the notebook draws its parts, in widget coordinates.
struct PMNBGEOM {
  QRect rcPage;     // the top page, without the back pages
  QRect rcPageArea; // where the page window goes
  QRect rcStatus;   // the status line
  QRect rcBinding;  // the spiral binding
  std::vector<QRect> rcTabs;
};
PMNBGEOM PmNotebookGeometry(const PMWND *pw, QSize size, const QFont &font);

class PmNotebookWidget : public QWidget {
public:
  explicit PmNotebookWidget(QWidget *parent);

protected:
  void paintEvent(QPaintEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
};
