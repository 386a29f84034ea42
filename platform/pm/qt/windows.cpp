// The window table, the widgets that stand for its windows, and the
// classes.
#include "windows.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

// Ordered by handle, and handles only count up, so walking the table meets windows in the order
// they were made. The table does not own its records: erasing an entry deletes nothing.
std::map<HWND, PMWND *> g_wnds;
HWND g_hwndNext = 0x10000;

// Which window a widget stands for. An entry may outlive its widget; it
// counts only while the window still has that widget.
std::unordered_map<const QWidget *, HWND> g_widgetWnds;
// Widgets not bound yet that were given an accessible interface.
std::unordered_set<const QWidget *> g_earlyInterfaces;

// A window's pcls points into this map. Adding classes does not move existing records, and
// registering a name again overwrites its record in place, so those pointers stay good.
std::map<std::string, PMCLASS> g_classes;

BOOL g_fAppReady = FALSE;
BOOL g_fHeadless = FALSE;
int g_eventDepth = 0;

std::string ClassKey(PCSZ psz) {
  // The atom test must come first, since an atom is no readable string: 0xffff0003 becomes "#3".
  if (PmIsAtomClass(psz))
    return "#" + std::to_string((uintptr_t)psz & 0xffffU);
  return psz;
}

} // namespace

// ---- the table ----------------------------------------------------------------
PMWND *PmFind(HWND hwnd) {
  auto it = g_wnds.find(hwnd);
  return it == g_wnds.end() ? nullptr : it->second;
}

HWND PmNewWindow(PMKIND kind, HWND hwndParent, HWND hwndOwner, ULONG id, ULONG flStyle) {
  // The parentheses zero every field not set below, so w, pcls and the flags start out null or
  // false.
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

void PmDropWindow(PMWND *pw) {
  g_wnds.erase(pw->hwnd);
}

// The list is a copy, so the table may change while a caller walks it, but a record deleted
// meanwhile leaves a dangling pointer in it.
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

PMWND *PmChildWithId(HWND hwndParent, ULONG id) {
  // every text a page filler sets comes through here: no list is built
  for (const auto &e : g_wnds)
    if (e.second->hwndParent == hwndParent && e.second->id == id)
      return e.second;
  return nullptr;
}

// ---- widgets ----------------------------------------------------------------
void PmBindWidget(const QWidget *w, HWND hwnd) {
  g_widgetWnds[w] = hwnd;
  // Only a widget noted earlier gets past the erase; for others the query could create an
  // interface needlessly.
  if (g_earlyInterfaces.erase(w))
    if (QAccessibleInterface *iface =
            QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w)))
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void PmUnbindWidget(const QWidget *w) {
  g_widgetWnds.erase(w);
  g_earlyInterfaces.erase(w);
}

void PmNoteEarlyInterface(const QWidget *w) {
  g_earlyInterfaces.insert(w);
}

PMWND *PmFromWidget(const QWidget *w) {
  if (!w)
    return nullptr;
  auto it = g_widgetWnds.find(w);
  if (it == g_widgetWnds.end())
    return nullptr;
  PMWND *pw = PmFind(it->second);
  // The record must point back at the widget. This rejects stale entries, and also a widget
  // already bound whose window's w is not set yet.
  return (pw && pw->w == w) ? pw : nullptr;
}

QWidget *PmParentWidget(HWND hwndParent) {
  if (hwndParent == HWND_DESKTOP)
    return nullptr;
  PMWND *pw = PmFind(hwndParent);
  return pw ? pw->w : nullptr;
}

// ---- classes ------------------------------------------------------------------
BOOL PmIsAtomClass(PCSZ psz) {
  // The second test matters for 64-bit pointers: 0x7fffffff0003 has the low half of an atom but is
  // an ordinary address.
  return ((uintptr_t)psz & 0xffff0000U) == 0xffff0000U && (uintptr_t)psz <= 0xffffffffU;
}

void PmRegisterClassRecord(PCSZ pszClass, const PMCLASS &cls) {
  g_classes[ClassKey(pszClass)] = cls;
}

const PMCLASS *PmFindClass(PCSZ pszClass) {
  if (!pszClass)
    return nullptr;
  auto it = g_classes.find(ClassKey(pszClass));
  return it == g_classes.end() ? nullptr : &it->second;
}

std::string PmClassName(const PMWND *pw) {
  // The record holds no name, so its address is matched to find the key.
  for (const auto &e : g_classes)
    if (&e.second == pw->pcls)
      return e.first;
  // frames and dialogs are frame windows
  return pw->kind == PMK_FRAME || pw->kind == PMK_DIALOG ? ClassKey(WC_FRAME) : std::string();
}

// ---- the session ----------------------------------------------------------------
BOOL PmAppReady() {
  return g_fAppReady;
}

void PmSetAppReady(BOOL fReady) {
  g_fAppReady = fReady;
}

BOOL PmHeadless() {
  return g_fHeadless;
}

void PmSetHeadless(BOOL fHeadless) {
  g_fHeadless = fHeadless;
}

// Hands out the counter itself, so callers must pair each increment with a decrement.
int &PmEventDepth() {
  return g_eventDepth;
}

bool PmDecorated() {
  if (g_fHeadless)
    return false;
  QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

int PmScreenHeight() {
  // Headless sessions must return before the toolkit is asked for a screen.
  if (g_fHeadless)
    return 0;
  QScreen *s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}
