// The widgets of windows: made through their class, stacked as they were
// made, and for the controls of a dialog not shown yet, made only when it
// first is, so that a page that is never turned to costs no widgets.
#include "realize.h"

#include <QWidget>

#include "geometry.h"
#include "text.h"

QWidget *PmMakeWidget(PMWND *pw, QWidget *parent) {
  QWidget *w = pw->pcls->pfnCreateWidget(pw, parent);
  pw->w = w;
  PmBindWidget(w, pw->hwnd);
  if (pw->flStyle & WS_DISABLED)
    w->setEnabled(false);
  return w;
}

bool PmDefersWidget(const PMCLASS *pcls, HWND hwndParent) {
  if (!pcls->fDeferrable)
    return false;
  PMWND *pp = PmFind(hwndParent);
  return pp && pp->kind == PMK_DIALOG && pp->w && !pp->w->isVisible() && !pp->fRealized;
}

void PmSetControlText(PMWND *pw) {
  if (!pw->w)
    return;
  if (pw->pcls && pw->pcls->pfnShowText)
    pw->pcls->pfnShowText(pw);
  else if (pw->w->isWindow())
    pw->w->setWindowTitle(PmText(pw->text));
  else
    pw->w->update();
}

// Puts a window among its siblings where it went when it was made: at the
// top, at the bottom (a dialog's controls, so that the first one made lies
// on top, above the frames drawn round it) or behind a sibling.
void PmStackAsMade(PMWND *pw) {
  if (!pw || !pw->w || pw->w->isWindow())
    return;
  if (pw->hwndBehind == HWND_BOTTOM) {
    pw->w->lower();
    return;
  }
  PMWND *pb = pw->hwndBehind == HWND_TOP ? nullptr : PmFind(pw->hwndBehind);
  if (pb && pb->w && pb->w != pw->w && pb->w->parentWidget() == pw->w->parentWidget())
    pw->w->stackUnder(pb->w);
  else
    pw->w->raise();
}

void PmRealizeChildren(PMWND *pd) {
  if (!pd || !pd->w || pd->fRealized)
    return;
  pd->fRealized = TRUE;
  std::vector<PMWND *> kids = PmChildren(pd->hwnd);
  for (size_t i = 0; i < kids.size(); ++i) {
    PMWND *pc = kids[i];
    if (!pc->fDeferred)
      continue;
    pc->fDeferred = FALSE;
    QWidget *w = PmMakeWidget(pc, pd->w);
    // stacked as if made in its turn: the controls of a dialog not shown
    // yet are all made now, in the order they were made
    PmStackAsMade(pc);
    PmSetControlText(pc);
    PmApplyGeometry(pc);
    if (pc->flStyle & WS_VISIBLE)
      w->show();
  }
  // Tab goes through the tab stops in the order they were made.
  QWidget *prev = nullptr;
  for (PMWND *pc : kids) {
    if (!(pc->flStyle & WS_TABSTOP) || !pc->w || pc->w->parentWidget() != pd->w)
      continue;
    if (prev)
      QWidget::setTabOrder(prev, pc->w);
    prev = pc->w;
  }
}

PMWND *PmWithWidget(PMWND *pw) {
  if (pw && pw->fDeferred)
    PmRealizeChildren(PmFind(pw->hwndParent));
  return pw;
}
