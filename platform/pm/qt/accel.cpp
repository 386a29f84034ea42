// Accelerator tables: a key, with its shift keys, that stands for a
// command. A key pressed anywhere in a frame whose table holds it becomes
// WM_COMMAND to that frame (source CMDSRC_ACCELERATOR) before any control
// sees it, and the frame hands the command to its client.
#include "accel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>
#include <map>
#include <vector>

#include "resources.h"
#include "windows.h"

namespace {

std::map<HACCEL, std::vector<ACCEL>> g_tables;
std::map<HWND, HACCEL> g_frames; // the table each frame has
HACCEL g_haccelNext = 0x30000;

// The VK_ code of a key the toolkit names, or 0.
USHORT VirtualKey(int key) {
  switch (key) {
  case Qt::Key_Backspace:
    return VK_BACKSPACE;
  case Qt::Key_Tab:
    return VK_TAB;
  case Qt::Key_Backtab:
    return VK_BACKTAB;
  case Qt::Key_Return:
    return VK_NEWLINE;
  case Qt::Key_Enter:
    return VK_ENTER;
  case Qt::Key_Escape:
    return VK_ESC;
  case Qt::Key_Space:
    return VK_SPACE;
  case Qt::Key_PageUp:
    return VK_PAGEUP;
  case Qt::Key_PageDown:
    return VK_PAGEDOWN;
  case Qt::Key_End:
    return VK_END;
  case Qt::Key_Home:
    return VK_HOME;
  case Qt::Key_Left:
    return VK_LEFT;
  case Qt::Key_Up:
    return VK_UP;
  case Qt::Key_Right:
    return VK_RIGHT;
  case Qt::Key_Down:
    return VK_DOWN;
  case Qt::Key_Insert:
    return VK_INSERT;
  case Qt::Key_Delete:
    return VK_DELETE;
  default:
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
      return (USHORT)(VK_F1 + (key - Qt::Key_F1));
    return 0;
  }
}

// Whether an entry of a table stands for a key press.
bool Matches(const ACCEL &a, const QKeyEvent *e) {
  Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  USHORT fs = 0;
  if (mods & Qt::ShiftModifier)
    fs |= AF_SHIFT;
  if (mods & Qt::ControlModifier)
    fs |= AF_CONTROL;
  if (mods & Qt::AltModifier)
    fs |= AF_ALT;
  if ((a.fs & (AF_SHIFT | AF_CONTROL | AF_ALT)) != fs)
    return false;
  if (a.fs & AF_VIRTUALKEY)
    return a.key == VirtualKey(e->key());
  if (a.fs & AF_CHAR) {
    // a letter with Ctrl or Alt types no character: the key names it
    int key = e->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
      char c = (char)('a' + (key - Qt::Key_A));
      return a.key == (USHORT)c || a.key == (USHORT)(c - 'a' + 'A');
    }
    QString t = e->text();
    return t.size() == 1 && a.key == t.at(0).unicode();
  }
  return false;
}

// Watches the application's key presses for the frames that have tables.
class AccelFilter : public QObject {
protected:
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() != QEvent::KeyPress || !o->isWidgetType())
      return false;
    QWidget *top = static_cast<QWidget *>(o)->window();
    PMWND *pf = PmFromWidget(top);
    if (!pf)
      return false;
    auto it = g_frames.find(pf->hwnd);
    if (it == g_frames.end())
      return false;
    auto table = g_tables.find(it->second);
    if (table == g_tables.end())
      return false;
    const QKeyEvent *ke = static_cast<const QKeyEvent *>(e);
    for (const ACCEL &a : table->second) {
      if (!Matches(a, ke))
        continue;
      WinPostMsg(pf->hwnd, WM_COMMAND, MPFROMSHORT(a.cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
      return true;
    }
    return false;
  }
};

AccelFilter *g_pFilter = nullptr;

} // namespace

HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable) {
  if (!PmAppReady() || hab != (HAB)1 || !pAccelTable ||
      (pAccelTable->cAccel > 0 && !pAccelTable->paccel))
    return NULLHANDLE;
  HACCEL h = g_haccelNext++;
  g_tables[h].assign(pAccelTable->paccel, pAccelTable->paccel + pAccelTable->cAccel);
  return h;
}

HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable) {
  (void)hmod;
  const ACCELTABLEDEF *pt = PmFindAccelTable(idAccelTable);
  if (!pt)
    return NULLHANDLE;
  ACCELTABLE t = pt->table;
  return WinCreateAccelTable(hab, &t);
}

BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame) {
  PMWND *pf = PmFind(hwndFrame);
  if (!PmAppReady() || hab != (HAB)1 || !pf || pf->kind != PMK_FRAME ||
      (haccel && !g_tables.count(haccel)))
    return FALSE;
  if (!haccel) {
    g_frames.erase(hwndFrame);
    return TRUE;
  }
  g_frames[hwndFrame] = haccel;
  if (!g_pFilter && QCoreApplication::instance()) {
    g_pFilter = new AccelFilter;
    QCoreApplication::instance()->installEventFilter(g_pFilter);
  }
  return TRUE;
}

void PmAccelSessionEnd() {
  g_tables.clear();
  g_frames.clear();
  delete g_pFilter; // it leaves the application it was installed on
  g_pFilter = nullptr;
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  if (!g_tables.erase(haccel))
    return FALSE;
  for (auto it = g_frames.begin(); it != g_frames.end();)
    it = it->second == haccel ? g_frames.erase(it) : std::next(it);
  return TRUE;
}
