// Windows, classes and the message queue on top of Qt Widgets.
//
// Every window is a record in one table, keyed by its handle; handles
// count upward and are never handed out twice during a run, so a handle
// of a destroyed window simply finds nothing and the call fails.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QVariant>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "pmint.h"
#include "qt/pmwidgets.h"

namespace {

// How deep the toolkit is in delivering events. A window procedure called
// from a widget's event (WM_SIZE from a resize, for one) may destroy that
// widget's window or one around it; the widget is then still running, so
// it is hidden at once and deleted only when the toolkit is done with it.
int g_eventDepth = 0;

class PmApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject *o, QEvent *e) override {
    ++g_eventDepth;
    bool r = QApplication::notify(o, e);
    --g_eventDepth;
    return r;
  }
};

QApplication *g_app = nullptr;
int g_argc = 1;
char g_arg0[] = "tolvane";
char *g_argv[] = {g_arg0, nullptr};

std::map<HWND, PMWND *> g_wnds;
HWND g_hwndNext = 0x10000;

struct CLASSDEF {
  PFNWP pfn;
  ULONG flStyle;
};
std::map<std::string, CLASSDEF> g_classes;

std::deque<QMSG> g_queue;
QElapsedTimer g_clock;

// The predefined classes are small integers in the pointer's place.
BOOL IsAtomClass(PCSZ psz) {
  return ((uintptr_t)psz & 0xffff0000U) == 0xffff0000U && (uintptr_t)psz <= 0xffffffffU;
}

int ScreenHeight() {
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

// The decorations the window system draws around a top level window.
QMargins FrameMargins(const QWidget *w) {
  if (!PmDecorated())
    return QMargins();
  QRect fg = w->frameGeometry(), g = w->geometry();
  return QMargins(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(),
                  fg.bottom() - g.bottom());
}

// The window with its decorations, in screen coordinates.
QRect OuterRect(const QWidget *w) {
  return PmDecorated() ? w->frameGeometry() : w->geometry();
}

BOOL IsTopLevel(const PMWND *pw) {
  return pw->hwndParent == HWND_DESKTOP;
}

// Brings a window to the top of its siblings. A top level window is stacked
// by the window system; the offscreen and minimal platforms have no stacking
// and would only warn on the error output.
void RaiseWindow(QWidget *w) {
  if (!w->isWindow() || PmDecorated())
    w->raise();
}

// Shows a window. A platform without real decorations may push a newly
// shown window aside for a frame it does not draw; the place asked for wins.
void ShowWindow(PMWND *pw) {
  if (pw->w->isVisible())
    return;
  HWND hwnd = pw->hwnd;
  LONG x = pw->x, y = pw->y, cx = pw->cx, cy = pw->cy;
  pw->w->show();
  if (!(pw = PmFind(hwnd)) || !pw->w->isWindow() || PmDecorated())
    return;
  pw->x = x;
  pw->y = y;
  pw->cx = cx;
  pw->cy = cy;
  PmApplyGeometry(pw);
}

// WM_DESTROY goes to the window first, then to its children; the records
// leave the table as they are reached and are collected in *pGone.
void DestroyTree(PMWND *pw, std::vector<PMWND *> *pGone) {
  pw->fDestroying = TRUE;
  PmCallProc(pw, WM_DESTROY, MPVOID, MPVOID);
  std::vector<HWND> kids;
  for (PMWND *child : PmChildren(pw->hwnd))
    kids.push_back(child->hwnd);
  for (HWND h : kids)
    if (PMWND *child = PmFind(h); child && !child->fDestroying)
      DestroyTree(child, pGone);
  g_wnds.erase(pw->hwnd);
  pGone->push_back(pw);
}

void FocusFirstTabStop(PMWND *pwFrame) {
  QWidget *fw = pwFrame->w->focusWidget();
  if (fw && fw->isVisibleTo(pwFrame->w) && PmFromWidget(fw))
    return;
  // the first dialog showing in this window, in creation order
  for (PMWND *pw : PmAllWindows()) {
    if (pw->kind != PMK_DIALOG || !pw->hwndFocusInit)
      continue;
    if (pw->w->window() != pwFrame->w || !pw->w->isVisibleTo(pwFrame->w))
      continue;
    if (PMWND *pf = PmWithWidget(PmFind(pw->hwndFocusInit)); pf && pf->w) {
      pf->w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

// Loads the font configuration and makes it the current one, as FcInit
// does, but without also reading the descriptions of the configuration
// snippets that are not in use (fontconfig keeps them only for listing
// them). Where the configuration needs FcInit's fallbacks (it does not load,
// or names no cache directory) FcInit does it all.
void LoadFontConfiguration() {
  FcConfig *config = FcConfigCreate();
  if (config && FcConfigParseAndLoad(config, nullptr, FcTrue)) {
    FcStrList *dirs = FcConfigGetCacheDirs(config);
    bool fCacheDir = dirs && FcStrListNext(dirs);
    if (dirs)
      FcStrListDone(dirs);
    if (fCacheDir && FcConfigBuildFonts(config) && FcConfigSetCurrent(config)) {
      // The current configuration holds a reference of its own (fontconfig
      // 2.14.1 and later do that); with an older library it keeps the one
      // FcConfigCreate gave.
      if (FcGetVersion() >= 21401)
        FcConfigDestroy(config);
      return;
    }
  }
  if (config)
    FcConfigDestroy(config);
  FcInit();
}

// Takes one processor out of the calling thread's set, unless it is the
// only one the thread may use.
void KeepOffProcessor(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof set, &set) != 0)
    return;
  if (!CPU_ISSET(cpu, &set) || CPU_COUNT(&set) < 2)
    return;
  CPU_CLR(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// While the toolkit opens the display, its fatal "no platform plugin could
// be initialized" (and the abort after it) becomes one line that names the
// display that failed, and the program ends with status 1, as it
// does when no display is named at all. The toolkit's own warnings, which
// say why, are kept. The font thread may still be running: _exit leaves it.
QtMessageHandler g_pfnQtMessages = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
  if (type != QtFatalMsg) {
    if (g_pfnQtMessages)
      g_pfnQtMessages(type, ctx, msg);
    return;
  }
  const char *platform = getenv("QT_QPA_PLATFORM");
  const char *display = getenv("DISPLAY");
  const char *name = platform && *platform ? platform
                     : display && *display ? display
                                           : getenv("WAYLAND_DISPLAY");
  fprintf(stderr, "tolvane: the %s \"%s\" cannot be opened\n",
          platform && *platform ? "window system" : "display", name ? name : "");
  fflush(stderr);
  _exit(1);
}

} // namespace

// Whether a window system draws decorations at all: the offscreen and
// minimal platforms only pretend to have a frame.
bool PmDecorated() {
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

// ---- the window table ---------------------------------------------------------
PMWND *PmFind(HWND hwnd) {
  auto it = g_wnds.find(hwnd);
  return it == g_wnds.end() ? nullptr : it->second;
}

// Which window a widget stands for. An entry may outlive its widget; it
// counts only while the window still has that widget.
static std::unordered_map<const QWidget *, HWND> g_widgetWnds;

void PmBindWidget(const QWidget *w, HWND hwnd) {
  g_widgetWnds[w] = hwnd;
}

PMWND *PmFromWidget(const QWidget *w) {
  if (!w)
    return nullptr;
  auto it = g_widgetWnds.find(w);
  if (it == g_widgetWnds.end())
    return nullptr;
  PMWND *pw = PmFind(it->second);
  return (pw && pw->w == w) ? pw : nullptr;
}

std::vector<PMWND *> PmChildren(HWND hwnd) {
  std::vector<PMWND *> v;
  for (auto &e : g_wnds)
    if (e.second->hwndParent == hwnd)
      v.push_back(e.second);
  return v;
}

std::vector<PMWND *> PmAllWindows() {
  std::vector<PMWND *> v;
  for (auto &e : g_wnds)
    v.push_back(e.second);
  return v;
}

QWidget *PmParentWidget(HWND hwndParent) {
  if (hwndParent == HWND_DESKTOP)
    return nullptr;
  PMWND *pw = PmFind(hwndParent);
  return pw ? pw->w : nullptr;
}

BOOL PmAppReady() {
  return g_app != nullptr;
}

// An icon static's text names its icon: "#<id>".
ULONG PmIconIdOf(const PMWND *pw) {
  if (pw->text.size() < 2 || pw->text[0] != '#')
    return 0;
  return strtoul(pw->text.c_str() + 1, nullptr, 10);
}

HWND PmNewWindow(PMKIND kind, HWND hwndParent, HWND hwndOwner, ULONG id, ULONG flStyle) {
  PMWND *pw = new PMWND();
  pw->hwnd = g_hwndNext++;
  pw->kind = kind;
  pw->hwndParent = hwndParent;
  pw->hwndOwner = hwndOwner;
  pw->id = id;
  pw->flStyle = flStyle;
  g_wnds[pw->hwnd] = pw;
  return pw->hwnd;
}

static void FinishWidget(PMWND *pw, QWidget *w) {
  pw->w = w;
  PmBindWidget(w, pw->hwnd);
  if (pw->flStyle & WS_DISABLED)
    w->setEnabled(false);
}

// The widget of a control: a static, a push button or an entry field.
static QWidget *MakeControlWidget(PMWND *pw, QWidget *parentW) {
  HWND hwnd = pw->hwnd;
  ULONG flStyle = pw->flStyle;
  switch (pw->kind) {
  case PMK_BUTTON: {
    PmButtonWidget *b = new PmButtonWidget(parentW);
    if (flStyle & BS_DEFAULT)
      b->setDefault(true);
    b->setAutoDefault(false);
    b->setFocusPolicy((flStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(b, &QPushButton::clicked, [hwnd]() {
      PMWND *p = PmFind(hwnd);
      if (!p)
        return;
      HWND hwndTo = p->hwndOwner ? p->hwndOwner : p->hwndParent;
      WinPostMsg(hwndTo, WM_COMMAND, MPFROMSHORT(p->id), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    return b;
  }
  case PMK_ENTRY: {
    PmEntryWidget *e = new PmEntryWidget(parentW);
    e->setReadOnly(flStyle & ES_READONLY);
    e->fMargin = (flStyle & ES_MARGIN) != 0;
    Qt::Alignment a = Qt::AlignLeft;
    if (flStyle & ES_CENTER)
      a = Qt::AlignHCenter;
    else if (flStyle & ES_RIGHT)
      a = Qt::AlignRight;
    e->setAlignment(a | Qt::AlignVCenter);
    e->setFocusPolicy((flStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    QObject::connect(e, &QLineEdit::textEdited, [hwnd](const QString &s) {
      if (PMWND *p = PmFind(hwnd))
        p->text = s.toUtf8().toStdString();
    });
    return e;
  }
  default:
    return new PmStaticWidget(parentW);
  }
}

// Whether a control made now under hwndParent waits for its widget: the
// controls of a dialog that has not been shown yet get their widgets when
// it first is, so a page that is never turned to costs no widgets.
static bool DefersWidget(PMKIND kind, HWND hwndParent) {
  if (kind != PMK_STATIC && kind != PMK_BUTTON && kind != PMK_ENTRY)
    return false;
  PMWND *pp = PmFind(hwndParent);
  return pp && pp->kind == PMK_DIALOG && pp->w && !pp->w->isVisible() && !pp->fRealized;
}

// Puts a window among its siblings where it went when it was made: at the
// top, at the bottom (a dialog's controls, so that the first one made lies
// on top, above the frames drawn round it) or behind a sibling.
static void StackAsMade(PMWND *pw) {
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
    QWidget *w = MakeControlWidget(pc, pd->w);
    FinishWidget(pc, w);
    // stacked as if made in its turn: the controls of a dialog not shown
    // yet are all made now, in the order they were made
    StackAsMade(pc);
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

MRESULT PmCallProc(PMWND *pw, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (pw->pfn)
    return pw->pfn(pw->hwnd, msg, mp1, mp2);
  return WinDefWindowProc(pw->hwnd, msg, mp1, mp2);
}

// ---- geometry ---------------------------------------------------------------
// Which way a static's text grows when it is too wide: 1 to the left, 2 to
// the right, 3 both ways (centred); 0 for controls that never grow.
static int GrowsToward(const PMWND *pw) {
  if (pw->kind != PMK_STATIC || PmStaticKind(pw->flStyle) != SS_TEXT ||
      (pw->flStyle & DT_WORDBREAK))
    return 0;
  if (pw->flStyle & DT_CENTER)
    return 3;
  return (pw->flStyle & DT_RIGHT) ? 1 : 2;
}

// Whether two controls share a row: their heights overlap.
static bool SameRow(const PMWND *a, const PMWND *b) {
  return a->y < b->y + b->cy && b->y < a->y + a->cy;
}

// The width in pixels a static's single line of text takes, with the pixel
// to spare that the layout keeps.
static int TextExtent(const PMWND *pw, const QFont &font) {
  QString t = PmText(pw->text);
  if (pw->flStyle & DT_MNEMONIC)
    t = PmMnemonicShown(t);
  return (int)std::ceil(PmTextWidth(font, t, pw->cxCell)) + 1;
}

// How much of a neighbouring text static its own text leaves empty on the
// side that faces a control (fRightPart: its cell's right part), in pixels:
// a left-aligned label leaves the right part of its cell free, an empty
// text half of its cell on each side (so that texts on both sides may grow
// into it and still not meet). -1 when its text does not fit its cell
// (then it may grow toward the control itself); 0 for other controls,
// which use all of theirs.
static int UnusedBeside(const PMWND *ps, const QFont &font, bool fRightPart) {
  int grows = GrowsToward(ps);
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
  int mine = GrowsToward(pw);
  for (const PMWND *ps : PmChildren(pw->hwndParent)) {
    if (ps == pw || ps->fManagedPage || !(ps->flStyle & WS_VISIBLE))
      continue;
    if (ps->kind == PMK_STATIC) {
      ULONG ss = PmStaticKind(ps->flStyle);
      if (ss == SS_FGNDFRAME || ss == SS_BKGNDFRAME || ss == SS_HALFTONEFRAME || ss == SS_GROUPBOX)
        continue;
    }
    if (!SameRow(ps, pw))
      continue;
    int theirs = GrowsToward(ps);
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

void PmApplyGeometry(PMWND *pw) {
  if (!pw->w)
    return;
  if (IsTopLevel(pw)) {
    QMargins m;
    if (pw->kind == PMK_FRAME) {
      m = FrameMargins(pw->w);
      if (!m.isNull())
        static_cast<PmFrameWidget *>(pw->w)->fMarginsKnown = true;
    }
    LONG cxIn = pw->cx - m.left() - m.right();
    LONG cyIn = pw->cy - m.top() - m.bottom();
    if (cxIn < 0)
      cxIn = 0;
    if (cyIn < 0)
      cyIn = 0;
    int yTop = ScreenHeight() - pw->y - pw->cy;
    if (pw->kind == PMK_FRAME && !(pw->flFrame & FCF_SIZEBORDER)) {
      // without a sizing border the user cannot change the size
      pw->w->setFixedSize(cxIn, cyIn);
    }
    if (PmDecorated()) {
      pw->w->resize(cxIn, cyIn);
      pw->w->move(pw->x, yTop); // the position of the decorations' corner
    } else {
      pw->w->setGeometry(pw->x, yTop, cxIn, cyIn);
    }
    return;
  }
  QWidget *parent = pw->w->parentWidget();
  int cyParent = parent ? parent->height() : 0;
  QRect r(pw->x, cyParent - pw->y - pw->cy, pw->cx, pw->cy);
  if (pw->lInflate)
    r.adjust(-pw->lInflate, -pw->lInflate, pw->lInflate, pw->lInflate);
  if (pw->kind == PMK_STATIC && PmStaticKind(pw->flStyle) == SS_ICON) {
    // an icon shows at its natural size: a control smaller than the icon
    // grows around its centre and upward from its bottom edge, and where
    // that takes it past an edge of its parent, back inside it (an icon at
    // the corner of a dialog whose font had to shrink a long way)
    QSize s = PmIconPixmap(PmIconIdOf(pw), 32).deviceIndependentSize().toSize();
    int dw = std::max(0, s.width() - r.width()), dh = std::max(0, s.height() - r.height());
    r.adjust(-dw / 2, -dh, dw - dw / 2, 0);
    if (parent && dw > 0 && r.width() <= parent->width())
      r.moveLeft(std::clamp(r.left(), 0, parent->width() - r.width()));
    if (parent && dh > 0 && r.height() <= parent->height())
      r.moveTop(std::clamp(r.top(), 0, parent->height() - r.height()));
  }
  pw->fElide = FALSE;
  if (GrowsToward(pw)) {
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
  pw->w->setToolTip(pw->fElide ? PmText(pw->text) : QString());
  // A static answers no click: one on a label that runs over the edge of
  // its field, or on a frame round fields, goes to what lies beneath. A
  // text cut short keeps the pointer for its tool tip.
  if (pw->kind == PMK_STATIC)
    pw->w->setAttribute(Qt::WA_TransparentForMouseEvents, !pw->fElide);
  pw->w->setGeometry(r);
}

void PmSizeChanged(PMWND *pw) {
  if (!pw->w)
    return;
  HWND hwnd = pw->hwnd;
  LONG cx = pw->cx, cy = pw->cy;
  if (pw->kind == PMK_FRAME) {
    if (PMWND *pc = PmFind(pw->hwndClient)) {
      pc->x = 0;
      pc->y = 0;
      pc->cx = pw->w->width();
      pc->cy = pw->w->height();
      HWND hc = pc->hwnd;
      PmApplyGeometry(pc);
      if ((pc = PmFind(hc)))
        PmSizeChanged(pc);
      if (!(pw = PmFind(hwnd)))
        return;
    }
  } else if (!IsTopLevel(pw)) {
    cx = pw->cx;
    cy = pw->cy;
  }
  if (pw->kind == PMK_NOTEBOOK) {
    PmNotebookLayout(pw);
    if (!(pw = PmFind(hwnd)))
      return;
  }
  // A child's WM_SIZE may destroy any window, this one included: the
  // children are taken by handle and looked up again one by one.
  HWND hwndClient = pw->hwndClient;
  std::vector<HWND> kids;
  for (PMWND *child : PmChildren(hwnd))
    if (!child->fManagedPage && child->hwnd != hwndClient)
      kids.push_back(child->hwnd);
  for (HWND h : kids) {
    if (!PmFind(hwnd))
      return;
    if (PMWND *child = PmFind(h))
      PmApplyGeometry(child);
  }
  pw = PmFind(hwnd);
  if (!pw)
    return;
  if (cx != pw->cxNotified || cy != pw->cyNotified) {
    MPARAM mpOld = MPFROM2SHORT(pw->cxNotified, pw->cyNotified);
    pw->cxNotified = cx;
    pw->cyNotified = cy;
    PmCallProc(pw, WM_SIZE, mpOld, MPFROM2SHORT(cx, cy));
  }
}

// A widget was resized by the toolkit (the user, the window system, or a
// deferred resize of a hidden widget).
void PmWidgetResized(QWidget *w) {
  PMWND *pw = PmFromWidget(w);
  if (!pw || pw->fDestroying)
    return;
  if (pw->kind == PMK_FRAME && IsTopLevel(pw)) {
    PmFrameWidget *fw = static_cast<PmFrameWidget *>(w);
    QRect fg = OuterRect(w);
    QMargins m = FrameMargins(w);
    bool fStates =
        w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
    if (!PmDecorated() && !fStates && w->size() == QSize(pw->cx, pw->cy) &&
        w->pos() != QPoint(pw->x, ScreenHeight() - pw->y - pw->cy)) {
      // nobody can move a window here but the platform, nudging it aside
      // for a frame it does not draw: keep the place asked for
      PmApplyGeometry(pw);
      return;
    }
    if (!fw->fMarginsKnown && !m.isNull() && !fStates) {
      // the decorations became known once the window was mapped: the
      // outer size asked for stays, the client gives way
      fw->fMarginsKnown = true;
      PmApplyGeometry(pw);
    } else if (w->isVisible()) {
      // moved or sized by the user or the window manager
      pw->x = fg.x();
      pw->y = ScreenHeight() - (fg.y() + fg.height());
      pw->cx = fg.width();
      pw->cy = fg.height();
    }
  } else if (!IsTopLevel(pw) && !pw->fManagedPage) {
    // a child keeps its PM rectangle; only its pixel size may follow
    QSize s = w->size();
    LONG cx = s.width() - 2 * pw->lInflate, cy = s.height() - 2 * pw->lInflate;
    if (cx != pw->cx || cy != pw->cy)
      return; // a stale, deferred event
  } else if (pw->fManagedPage) {
    QWidget *parent = w->parentWidget();
    pw->x = w->x();
    pw->y = (parent ? parent->height() : 0) - (w->y() + w->height());
    pw->cx = w->width();
    pw->cy = w->height();
  } else if (w->isVisible() && (w->width() != pw->cx || w->height() != pw->cy)) {
    // a top level window that is not a frame, sized by the user or the
    // window manager (its own sizing has set its rectangle already): the
    // rectangle follows, its top edge where the window is
    pw->x = OuterRect(w).x();
    pw->y = ScreenHeight() - (OuterRect(w).y() + w->height());
    pw->cx = w->width();
    pw->cy = w->height();
  }
  PmSizeChanged(pw);
}

// ---- initialisation ---------------------------------------------------------
// Started with standard input, output or error closed, the next file or
// socket opened would take that number: the display's connection on 2
// would get the toolkit's warnings written into it, and the display would
// never answer again. Each closed one is held by /dev/null instead.
static void HoldStandardDescriptors() {
  // in this order the lowest free number, which open takes, is fd itself
  for (int fd = 0; fd < 3; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

HAB WinInitialize(ULONG flOptions) {
  (void)flOptions;
  HoldStandardDescriptors();
  if (g_app)
    return (HAB)1;
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("QT_QPA_PLATFORM")) {
    fputs("tolvane: no display to open the window on; set DISPLAY or WAYLAND_DISPLAY\n", stderr);
    exit(1);
  }
  // The program talks to its display and nobody else: the toolkit's
  // accessibility bridge would look for its bus through the session bus
  // (starting a bus launcher when there is none). An address of no known
  // transport keeps it from opening any connection.
  // The same for GTK's bridge, loaded with a GTK platform theme: it would
  // only warn that it cannot reach that address.
  if (!getenv("AT_SPI_BUS_ADDRESS")) {
    setenv("AT_SPI_BUS_ADDRESS", "none:", 1);
    setenv("NO_AT_BRIDGE", "1", 0);
  }
  // Reading the font configuration (scores of files on a desktop system)
  // takes about as long as connecting to the display, and the toolkit needs
  // it as soon as the first dialog is measured. The configuration is read on
  // a second thread while the display is opened; it is finished before the
  // toolkit touches a font, so the toolkit finds it ready instead of reading
  // it a second time. Once a process has a configuration it keeps it: fonts
  // in use refer to it.
  // A second thread takes address space of its own: its stack, and at its
  // first allocation an arena of the C library's allocator (64 MB
  // reserved). Under a limit on the address space that can be more than
  // the program has to spare, and the font library does not survive an
  // allocation that fails; the toolkit then reads the configuration itself.
  static bool s_fFontSetupTried = false;
  rlimit rlAs{};
  if (getrlimit(RLIMIT_AS, &rlAs) == 0 && rlAs.rlim_cur != RLIM_INFINITY)
    s_fFontSetupTried = true;
  std::thread fontSetup;
  if (!s_fFontSetupTried) {
    s_fFontSetupTried = true;
    try {
      // The thread keeps off the processor the program runs on, where it
      // would delay the program's own start.
      int cpuProgram = sched_getcpu();
      fontSetup = std::thread([cpuProgram] {
        KeepOffProcessor(cpuProgram);
        LoadFontConfiguration();
      });
    } catch (const std::system_error &) {
      // No thread: the toolkit reads the configuration itself when needed.
    }
  }
  g_pfnQtMessages = qInstallMessageHandler(StartupMessage);
  g_app = new PmApplication(g_argc, g_argv);
  qInstallMessageHandler(g_pfnQtMessages);
  if (fontSetup.joinable())
    fontSetup.join();
  // The toolkit has set the user's locale for everything. The program's
  // numbers are formatted by the C library as in any country ("%7.2Lf" of
  // 1.5 is "   1.50", beside texts such as "6.018"), so its numeric part
  // stays the C locale's.
  setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  g_clock.start();
  return (HAB)1;
}

BOOL WinTerminate(HAB hab) {
  if (!g_app || hab != (HAB)1)
    return FALSE;
  std::vector<HWND> tops;
  for (PMWND *pw : PmAllWindows())
    if (IsTopLevel(pw))
      tops.push_back(pw->hwnd);
  for (HWND hwnd : tops)
    WinDestroyWindow(hwnd);
  g_queue.clear();
  PmDropIconCache();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete g_app;
  g_app = nullptr;
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
  (void)cmsg;
  if (!g_app || hab != (HAB)1)
    return NULLHANDLE;
  return (HMQ)1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (hmq != (HMQ)1)
    return FALSE;
  g_queue.clear();
  return TRUE;
}

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData) {
  (void)cbWindowData;
  if (!g_app || hab != (HAB)1 || !pszClassName || IsAtomClass(pszClassName) || !*pszClassName)
    return FALSE;
  if (!pfnWndProc)
    return FALSE;
  g_classes[pszClassName] = CLASSDEF{pfnWndProc, flStyle};
  return TRUE;
}

// ---- creation and destruction -----------------------------------------------
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
  (void)pPresParams;
  if (!g_app || !pszClass)
    return NULLHANDLE;
  // a window being destroyed (its WM_DESTROY, or one of its children's, is
  // running) takes no new children: they would outlive it
  PMWND *pp = PmFind(hwndParent);
  if (hwndParent != HWND_DESKTOP && (!pp || pp->fDestroying))
    return NULLHANDLE;
  if (hwndOwner != NULLHANDLE && hwndOwner != HWND_DESKTOP && !PmFind(hwndOwner))
    return NULLHANDLE;
  PMKIND kind;
  PFNWP pfn = PmControlProc;
  if (IsAtomClass(pszClass)) {
    if (pszClass == WC_STATIC)
      kind = PMK_STATIC;
    else if (pszClass == WC_BUTTON)
      kind = PMK_BUTTON;
    else if (pszClass == WC_ENTRYFIELD)
      kind = PMK_ENTRY;
    else if (pszClass == WC_NOTEBOOK)
      kind = PMK_NOTEBOOK, pfn = PmNotebookProc;
    else if (pszClass == WC_FRAME)
      kind = PMK_FRAME, pfn = PmFrameProc;
    else
      return NULLHANDLE;
  } else {
    auto it = g_classes.find(pszClass);
    if (it == g_classes.end())
      return NULLHANDLE;
    kind = PMK_CLIENT;
    pfn = it->second.pfn;
  }
  QWidget *parentW = PmParentWidget(hwndParent);
  HWND hwnd = PmNewWindow(kind, hwndParent, hwndOwner, id, flStyle);
  PMWND *pw = PmFind(hwnd);
  pw->pfn = pfn;
  pw->text = pszName ? pszName : "";
  pw->x = x;
  pw->y = y;
  pw->cx = cx;
  pw->cy = cy;
  pw->cxNotified = cx;
  pw->cyNotified = cy;
  pw->hwndBehind = hwndInsertBehind;
  if (kind == PMK_ENTRY && (flStyle & ES_MARGIN))
    pw->lInflate = 2;
  if (DefersWidget(kind, hwndParent)) {
    pw->fDeferred = TRUE;
    return hwnd;
  }
  QWidget *w = nullptr;
  switch (kind) {
  case PMK_STATIC:
  case PMK_BUTTON:
  case PMK_ENTRY:
    w = MakeControlWidget(pw, parentW);
    break;
  case PMK_NOTEBOOK:
    w = new PmNotebookWidget(parentW);
    // A click takes the focus to the tabs only when it is on a tab (the
    // widget does that itself): one on a page's text or background leaves
    // the focus where it was.
    w->setFocusPolicy((flStyle & WS_TABSTOP) ? Qt::TabFocus : Qt::NoFocus);
    break;
  case PMK_FRAME: // inside its parent, unless that is the desktop
    w = new PmFrameWidget(parentW ? Qt::Widget : Qt::Window, parentW);
    break;
  default:
    w = new PmWindowWidget(parentW);
    break;
  }
  FinishWidget(pw, w);
  StackAsMade(pw);
  PmSetControlText(pw);
  PmApplyGeometry(pw);
  if (kind == PMK_CLIENT) {
    // a non-zero answer to WM_CREATE ends the creation
    if (PmCallProc(pw, WM_CREATE, MPFROMP(pCtlData), MPVOID)) {
      WinDestroyWindow(hwnd);
      return NULLHANDLE;
    }
    pw = PmFind(hwnd);
    if (!pw)
      return NULLHANDLE;
  }
  if (flStyle & WS_VISIBLE)
    w->show();
  return hwnd;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient) {
  (void)hmod;
  if (!g_app || hwndParent != HWND_DESKTOP)
    return NULLHANDLE;
  ULONG fl = pflCreateFlags ? *pflCreateFlags : 0;
  if (pszClientClass && *pszClientClass && !IsAtomClass(pszClientClass) &&
      g_classes.find(pszClientClass) == g_classes.end())
    return NULLHANDLE;

  Qt::WindowFlags qfl = Qt::Window;
  if (fl & (FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON)) {
    qfl |= Qt::CustomizeWindowHint;
    if (fl & FCF_TITLEBAR)
      qfl |= Qt::WindowTitleHint;
    if (fl & FCF_SYSMENU)
      qfl |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (fl & FCF_MINBUTTON)
      qfl |= Qt::WindowMinimizeButtonHint;
    if (fl & FCF_MAXBUTTON)
      qfl |= Qt::WindowMaximizeButtonHint;
  } else if (!(fl & (FCF_SIZEBORDER | FCF_BORDER | FCF_DLGBORDER))) {
    qfl |= Qt::FramelessWindowHint;
  }
  HWND hwndFrame = PmNewWindow(PMK_FRAME, HWND_DESKTOP, NULLHANDLE, idResources, flStyle);
  PMWND *pf = PmFind(hwndFrame);
  pf->pfn = PmFrameProc;
  pf->flFrame = fl;
  pf->text = pszTitle ? pszTitle : "";
  PmFrameWidget *fw = new PmFrameWidget(qfl);
  FinishWidget(pf, fw);
  if (fl & FCF_ICON) {
    QIcon icon = PmIconFromResource(idResources);
    if (!icon.isNull())
      fw->setWindowIcon(icon);
  }
  PmSetControlText(pf);
  PmApplyGeometry(pf);

  HWND hwndClient = NULLHANDLE;
  if (pszClientClass && *pszClientClass) {
    hwndClient = WinCreateWindow(hwndFrame, pszClientClass, NULL, flStyleClient | WS_VISIBLE, 0, 0,
                                 0, 0, hwndFrame, HWND_TOP, FID_CLIENT, NULL, NULL);
    pf = PmFind(hwndFrame);
    if (!hwndClient || !pf) {
      if (pf)
        WinDestroyWindow(hwndFrame);
      return NULLHANDLE;
    }
    pf->hwndClient = hwndClient;
    PmSizeChanged(pf);
  }
  if (flStyle & WS_VISIBLE)
    ShowWindow(pf);
  if (phwndClient)
    *phwndClient = hwndClient;
  return hwndFrame;
}

// Deleting a widget can call back into window procedures (a focus
// change, say); a window destroyed from there is deleted later.
static int g_deleteDepth = 0;

BOOL WinDestroyWindow(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || pw->fDestroying)
    return FALSE;
  // the records of the whole tree go first, then the widgets (the
  // children's widgets go with their parent's)
  std::vector<PMWND *> gone;
  DestroyTree(pw, &gone);
  QWidget *w = pw->w;
  for (PMWND *p : gone) {
    if (p->w)
      g_widgetWnds.erase(p->w);
    delete p;
  }
  if (w) {
    if (g_deleteDepth == 0 && g_eventDepth == 0 && QCoreApplication::instance()) {
      ++g_deleteDepth;
      delete w;
      --g_deleteDepth;
    } else {
      w->hide();
      w->deleteLater();
    }
  }
  return TRUE;
}

// ---- position, size, visibility ---------------------------------------------
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  PMWND *pw = PmWithWidget(PmFind(hwnd));
  if (!pw || !pw->w)
    return FALSE;
  if (fl & SWP_MOVE) {
    pw->x = x;
    pw->y = y;
  }
  if (fl & SWP_SIZE) {
    pw->cx = cx < 0 ? 0 : cx;
    pw->cy = cy < 0 ? 0 : cy;
  }
  if (fl & (SWP_MOVE | SWP_SIZE)) {
    pw->fHasDU = FALSE; // no longer where its template put it
    // a shown window hears of its new size from the resize itself, and may
    // be destroyed there
    PmApplyGeometry(pw);
    if (!(pw = PmFind(hwnd)))
      return TRUE;
    PmSizeChanged(pw);
    if (!(pw = PmFind(hwnd)))
      return TRUE;
  }
  if (fl & SWP_ZORDER) {
    if (hwndInsertBehind == HWND_TOP)
      RaiseWindow(pw->w);
    else if (hwndInsertBehind == HWND_BOTTOM)
      pw->w->lower();
  }
  if (fl & SWP_HIDE)
    pw->w->hide();
  if (fl & SWP_MAXIMIZE)
    pw->w->showMaximized();
  else if (fl & SWP_MINIMIZE)
    pw->w->showMinimized();
  else if (fl & SWP_RESTORE)
    pw->w->showNormal();
  else if (fl & SWP_SHOW)
    ShowWindow(pw);
  if ((fl & SWP_ACTIVATE) && pw->w->isWindow()) {
    RaiseWindow(pw->w);
    pw->w->activateWindow();
    if (pw->kind == PMK_FRAME)
      FocusFirstTabStop(pw);
  }
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pswp)
    return FALSE;
  memset(pswp, 0, sizeof(*pswp));
  pswp->x = pw->x;
  pswp->y = pw->y;
  pswp->cx = pw->cx;
  pswp->cy = pw->cy;
  pswp->hwnd = hwnd;
  pswp->fl = pw->w && pw->w->isVisible() ? SWP_SHOW : SWP_HIDE;
  if (pw->w && pw->w->isMaximized())
    pswp->fl |= SWP_MAXIMIZE;
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !prclDest)
    return FALSE;
  prclDest->xLeft = 0;
  prclDest->yBottom = 0;
  prclDest->xRight = pw->cx;
  prclDest->yTop = pw->cy;
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  PMWND *pw = PmFind(hwnd);
  if (pw && pw->fDeferred) { // shown with its dialog, when that is
    pw->flStyle = fShow ? (pw->flStyle | WS_VISIBLE) : (pw->flStyle & ~WS_VISIBLE);
    return TRUE;
  }
  if (!pw || !pw->w)
    return FALSE;
  if (fShow)
    ShowWindow(pw);
  else
    pw->w->hide();
  return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pw->w)
    return FALSE;
  return pw->w->isVisible() ? TRUE : FALSE;
}

// ---- texts and relations ----------------------------------------------------
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return FALSE;
  pw->text = pszText ? pszText : "";
  PmSetControlText(pw);
  if (pw->kind == PMK_STATIC) {
    PmApplyGeometry(pw); // a longer text may need more room
    // and the texts beside it in its row may have more room, or less
    if (pw->w && GrowsToward(pw))
      for (PMWND *ps : PmChildren(pw->hwndParent))
        if (ps != pw && ps->w && GrowsToward(ps) && SameRow(ps, pw))
          PmApplyGeometry(ps);
  }
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || !pchBuffer || cchBufferMax <= 0)
    return 0;
  size_t n = PmTextFits(pw->text, (size_t)cchBufferMax - 1);
  memcpy(pchBuffer, pw->text.data(), n);
  pchBuffer[n] = '\0';
  return (LONG)n;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  if (hwndParent != HWND_DESKTOP && !PmFind(hwndParent))
    return NULLHANDLE;
  // every text a page filler sets comes through here: no list is built
  for (const auto &e : g_wnds)
    if (e.second->hwndParent == hwndParent && e.second->id == id)
      return e.first;
  return NULLHANDLE;
}

HWND WinQueryWindow(HWND hwnd, LONG lCode) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return NULLHANDLE;
  switch (lCode) {
  case QW_PARENT:
    return pw->hwndParent;
  case QW_OWNER:
  case QW_FRAMEOWNER:
    return pw->hwndOwner;
  case QW_TOP:
  case QW_BOTTOM: {
    std::vector<PMWND *> kids = PmChildren(hwnd);
    if (kids.empty())
      return NULLHANDLE;
    return lCode == QW_TOP ? kids.front()->hwnd : kids.back()->hwnd;
  }
  case QW_NEXT:
  case QW_PREV: {
    std::vector<PMWND *> sib = PmChildren(pw->hwndParent);
    for (size_t i = 0; i < sib.size(); ++i) {
      if (sib[i] != pw)
        continue;
      if (lCode == QW_NEXT)
        return i + 1 < sib.size() ? sib[i + 1]->hwnd : NULLHANDLE;
      return i > 0 ? sib[i - 1]->hwnd : NULLHANDLE;
    }
    return NULLHANDLE;
  }
  default:
    return NULLHANDLE;
  }
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  PMWND *pw = PmFind(hwnd);
  if (!pw || index != QWS_ID)
    return 0;
  return (USHORT)pw->id;
}

// ---- focus ------------------------------------------------------------------
HWND WinQueryFocus(HWND hwndDesktop) {
  if (hwndDesktop != HWND_DESKTOP || !g_app)
    return NULLHANDLE;
  QWidget *f = QApplication::focusWidget();
  if (!f) {
    if (QWidget *aw = QApplication::activeWindow())
      f = aw->focusWidget();
  }
  if (!f) {
    for (PMWND *pw : PmAllWindows())
      if (pw->kind == PMK_FRAME && pw->w->isVisible() && pw->w->focusWidget()) {
        f = pw->w->focusWidget();
        break;
      }
  }
  for (; f; f = f->parentWidget())
    if (PMWND *pw = PmFromWidget(f))
      return pw->hwnd;
  return NULLHANDLE;
}

BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus) {
  if (hwndDesktop != HWND_DESKTOP)
    return FALSE;
  PMWND *pw = PmWithWidget(PmFind(hwndSetFocus));
  if (!pw || !pw->w)
    return FALSE;
  pw->w->setFocus(Qt::OtherFocusReason);
  return TRUE;
}

// ---- messages ---------------------------------------------------------------
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hwnd != NULLHANDLE && !PmFind(hwnd))
    return FALSE;
  QMSG q;
  memset(&q, 0, sizeof(q));
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = g_clock.isValid() ? (ULONG)g_clock.elapsed() : 0;
  if (g_app) {
    QPoint p = QCursor::pos();
    q.ptl.x = p.x();
    q.ptl.y = ScreenHeight() - 1 - p.y();
  }
  g_queue.push_back(q);
  if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
    d->wakeUp();
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return (MRESULT)0;
  return PmCallProc(pw, msg, mp1, mp2);
}

static BOOL Matches(const QMSG &q, HWND hwndFilter, ULONG first, ULONG last) {
  if (q.msg == WM_QUIT)
    return TRUE;
  if (hwndFilter && q.hwnd != hwndFilter)
    return FALSE;
  if (first == 0 && last == 0)
    return TRUE;
  if (first <= last)
    return q.msg >= first && q.msg <= last;
  return q.msg >= first || q.msg <= last;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  if (!g_app || hab != (HAB)1 || !pqmsg)
    return FALSE;
  for (;;) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
      if (!Matches(*it, hwndFilter, msgFilterFirst, msgFilterLast))
        continue;
      *pqmsg = *it;
      g_queue.erase(it);
      return pqmsg->msg != WM_QUIT;
    }
    size_t before = g_queue.size();
    PmSnapshotOnIdle();
    if (g_queue.size() != before)
      continue;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) {
  (void)hab;
  if (!pqmsg)
    return (MRESULT)0;
  PMWND *pw = PmFind(pqmsg->hwnd);
  if (!pw)
    return (MRESULT)0;
  return PmCallProc(pw, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  (void)mp1;
  (void)mp2;
  if (!PmFind(hwnd))
    return (MRESULT)0;
  switch (msg) {
  case WM_CLOSE:
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    return (MRESULT)0;
  default:
    return (MRESULT)0;
  }
}

// The frame: the close command reaches the client as WM_CLOSE.
MRESULT PmFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PMWND *pw = PmFind(hwnd);
  if (!pw)
    return (MRESULT)0;
  if (msg == WM_SYSCOMMAND && SHORT1FROMMP(mp1) == SC_CLOSE) {
    WinPostMsg(pw->hwndClient ? pw->hwndClient : hwnd, WM_CLOSE, MPVOID, MPVOID);
    return (MRESULT)0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
