// A static's single line of text that is wider than its control: the
// room it may take beside it in its row, tighter spacing, and what is
// shortened when nothing else helps.
#include "textfit.h"

#include <QFont>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>

#include "text.h"
#include "units.h"

// Which way a static's text grows when it is too wide: 1 to the left, 2 to
// the right, 3 both ways (centred); 0 for controls that never grow.
int PmGrowsToward(const PMWND *pw) {
  if (pw->kind != PMK_STATIC || PmStaticKind(pw->flStyle) != SS_TEXT ||
      (pw->flStyle & DT_WORDBREAK))
    return 0;
  if (pw->flStyle & DT_CENTER)
    return 3;
  return (pw->flStyle & DT_RIGHT) ? 1 : 2;
}

// Whether two controls share a row: their heights overlap.
bool PmSameRow(const PMWND *a, const PMWND *b) {
  return a->y < b->y + b->cy && b->y < a->y + a->cy;
}

QString PmDrawnText(const PMWND *ps) {
  QString t = PmText(ps->text);
  if (ps->flStyle & DT_MNEMONIC)
    t = PmMnemonicShown(t);
  return t;
}

// The width in pixels a static's single line of text takes, with the pixel
// to spare that the layout keeps.
static int TextExtent(const PMWND *pw, const QFont &font) {
  return (int)std::ceil(PmTextWidth(font, PmDrawnText(pw), pw->cxCell)) + 1;
}

// How much of a neighbouring text static its own text leaves empty on the
// side that faces a control (fRightPart: its cell's right part), in pixels:
// a left-aligned label leaves the right part of its cell free, an empty
// text half of its cell on each side (so that texts on both sides may grow
// into it and still not meet). -1 when its text does not fit its cell
// (then it may grow toward the control itself); 0 for other controls,
// which use all of theirs.
static int UnusedBeside(const PMWND *ps, const QFont &font, bool fRightPart) {
  int grows = PmGrowsToward(ps);
  if (!grows)
    return 0;
  if (ps->text.empty())
    return (int)ps->cx / 2;
  int slack = (int)ps->cx - TextExtent(ps, font);
  if (slack < 0)
    return -1;
  if (grows == 3)
    return slack / 2;
  // a right-aligned text (growing left) leaves its left part free
  return (grows == 1) != fRightPart ? slack : 0;
}

// The free room, in pixels, to the left and right of a control: up to the
// parent's edge, or into the gap to the nearest sibling whose rows it
// shares, leaving 2 pixels, and on into the part of that sibling's cell its
// text leaves empty. Where two texts that do not fit grow toward each other
// across a gap, a right-aligned figure takes the gap and a left-aligned
// text none; centred texts share it. Frames drawn around groups do not
// count. fFittingOnly: room only up to siblings whose own text fits (what
// a text may take past the edge it is aligned to, where a sibling that
// does not fit may be growing toward it, whatever its alignment).
static void FreeRoomBeside(const PMWND *pw, const QFont &font, int *pLeft, int *pRight,
                           bool fFittingOnly = false) {
  const QWidget *parent = pw->w->parentWidget();
  int left = pw->x, right = (parent ? parent->width() : pw->x + pw->cx) - (pw->x + pw->cx);
  int mine = PmGrowsToward(pw);
  for (const PMWND *ps : PmChildren(pw->hwndParent)) {
    if (ps == pw || ps->fManagedPage || !(ps->flStyle & WS_VISIBLE))
      continue;
    if (ps->kind == PMK_STATIC) {
      ULONG ss = PmStaticKind(ps->flStyle);
      if (ss == SS_FGNDFRAME || ss == SS_BKGNDFRAME || ss == SS_HALFTONEFRAME || ss == SS_GROUPBOX)
        continue;
    }
    if (!PmSameRow(ps, pw))
      continue;
    int theirs = PmGrowsToward(ps);
    if (ps->x >= pw->x + pw->cx) { // on the right, growing left or not
      int gap = (int)(ps->x - (pw->x + pw->cx)) - 2;
      int unused = UnusedBeside(ps, font, false);
      if (unused >= 0)
        gap += unused;
      else if (fFittingOnly)
        gap = 0;
      else if (theirs & 1)
        gap = (mine == 3 || theirs == 3) ? gap / 2 : 0;
      right = std::min(right, gap);
    } else if (ps->x + ps->cx <= pw->x) { // on the left, growing right or not
      int gap = (int)(pw->x - (ps->x + ps->cx)) - 2;
      int unused = UnusedBeside(ps, font, true);
      if (unused >= 0)
        gap += unused;
      else if (fFittingOnly)
        gap = 0;
      else if ((theirs & 2) && (mine == 3 || theirs == 3))
        gap /= 2;
      left = std::min(left, gap);
    }
  }
  *pLeft = std::max(0, left);
  *pRight = std::max(0, right);
}

void PmFitText(PMWND *pw, QRect &r) {
  pw->fElide = FALSE;
  if (!PmGrowsToward(pw))
    return;
  // A single line of text wider than its control takes the free room
  // beside it, away from the edge the text is aligned to (a right-aligned
  // number grows to the left), up to the next control of its row and the
  // part of that control its own text leaves empty. What does not fit
  // even so is set tighter, up to a pixel less between each two
  // characters (a figure of ten digits in a column made for nine). What
  // still does not fit may also move past the edge it is aligned to, by
  // up to a quarter of its width (the last figure of a row, under a font
  // hinted to whole pixels), and what does not fit then is shown
  // shortened in the middle.
  const QWidget *parent = pw->w->parentWidget();
  const QFont base = parent ? parent->font() : pw->w->font();
  QFont used = base;
  int dw = pw->text.empty() ? 0 : TextExtent(pw, base) - r.width();
  if (dw > 0) {
    int roomLeft, roomRight;
    FreeRoomBeside(pw, base, &roomLeft, &roomRight);
    const bool fCentre = (pw->flStyle & DT_CENTER) != 0;
    const bool fRight = !fCentre && (pw->flStyle & DT_RIGHT);
    const int room = fCentre ? roomLeft + roomRight : fRight ? roomLeft : roomRight;
    int roomAligned = -1; // worked out when first needed
    // the widths wanted at each spacing, each measured once when needed
    static const double spacings[] = {0, -0.5, -1.0};
    int wanted[] = {dw, INT_MIN, INT_MIN};
    struct TRY {
      int iSpacing;
      bool fAligned; // past the aligned edge too
    };
    static const TRY tries[] = {{0, false}, {1, false}, {2, false},
                                {0, true},  {1, true},  {2, true}};
    bool fAligned = !fCentre; // what fits nowhere takes all the room
    for (const TRY &t : tries) {
      if (t.fAligned && roomAligned < 0) {
        int fitLeft = 0, fitRight = 0;
        if (!fCentre)
          FreeRoomBeside(pw, base, &fitLeft, &fitRight, true);
        roomAligned = std::min(r.width() / 4, fRight ? fitRight : fitLeft);
      }
      if (t.fAligned && roomAligned <= 0)
        break;
      QFont f = base;
      if (t.iSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacings[t.iSpacing]);
      if (wanted[t.iSpacing] == INT_MIN)
        wanted[t.iSpacing] = TextExtent(pw, f) - r.width();
      int d = wanted[t.iSpacing];
      if (d <= room + (t.fAligned ? roomAligned : 0)) {
        used = f;
        dw = d;
        fAligned = t.fAligned;
        break;
      }
    }
    int left = 0, right = 0;
    if (fCentre) {
      left = std::min(dw / 2, roomLeft);
      right = std::min(dw - left, roomRight);
      left = std::min(dw - right, roomLeft);
    } else {
      int away = std::min(dw, room);
      int past = fAligned ? std::min(dw - away, std::max(0, roomAligned)) : 0;
      left = fRight ? away : past;
      right = fRight ? past : away;
    }
    r.adjust(-left, 0, right, 0);
    pw->fElide = left + right < dw;
  }
  if (used.letterSpacing() != 0)
    pw->w->setFont(used);
  else if (pw->w->testAttribute(Qt::WA_SetFont))
    pw->w->setFont(QFont()); // the dialog's again
}
