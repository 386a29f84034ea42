// The window manager's window table: one record per window, keyed by its
// handle, and the classes windows are made of. Every other part of the Qt
// implementation builds on these records.
//
// Handles count upward and are never handed out twice during a run, so a
// handle of a destroyed window simply finds nothing and the call fails.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "pm/pmwin.h"

class QWidget;

enum PMKIND {
  PMK_FRAME,  // a standard frame window (top level)
  PMK_CLIENT, // a window of a registered class
  PMK_DIALOG, // a dialog loaded from a template
  PMK_STATIC,
  PMK_BUTTON,
  PMK_ENTRY,
  PMK_NOTEBOOK
};

struct PMWND;

// A window class: its procedure, and how its windows get their widgets.
// The predefined classes (WC_...) are registered by their parts at the
// start of the session, the program's own by WinRegisterClass.
struct PMCLASS {
  PMKIND kind;
  PFNWP pfn;     // the class's window procedure
  ULONG flStyle; // CS_ class styles
  // The widget of a new window of the class, a child of parent (nullptr
  // for a top level window).
  QWidget *(*pfnCreateWidget)(PMWND *pw, QWidget *parent);
  // Shows the window's text on its widget; nullptr: as a window title
  // where the widget is a window, else by drawing it again.
  void (*pfnShowText)(PMWND *pw);
  // A control of a dialog that has not been shown yet gets its widget
  // only when the dialog first is.
  bool fDeferrable;
};

struct PMPAGE {
  ULONG ulId;
  USHORT usStyle;
  std::string tab;
  std::string status;
  HWND hwndPage;
};

struct PMWND {
  HWND hwnd;
  PMKIND kind;
  const PMCLASS *pcls;
  PFNWP pfn; // the procedure (a class's, a dialog's or a control's)
  ULONG flStyle;
  ULONG flFrame; // frames: their FCF_ creation flags
  ULONG id;
  HWND hwndParent; // HWND_DESKTOP for top level windows
  HWND hwndOwner;
  HWND hwndClient; // frames: their client
  QWidget *w;
  std::string text; // raw bytes, as given (template code page or UTF-8)
  // position in the parent, PM coordinates (lower left origin)
  LONG x, y, cx, cy;
  LONG cxNotified, cyNotified; // the size last reported with WM_SIZE
  BOOL fMarginsKnown;          // frames: the window system has told its decorations
  BOOL fManagedPage;           // placed by a notebook, not by its PM rectangle
  BOOL fHasDU;                 // created from a template: position in dialog units
  SHORT dux, duy, ducx, ducy;
  LONG lInflate;      // entry fields with a margin: pixels drawn outside
  double duCell;      // statics laid out in character cells: a cell's width in dialog units
  double cxCell;      // ... and in pixels of the dialog's font
  BOOL fElide;        // statics: the text is wider than the room it has
  BOOL fDeferred;     // controls: no widget until their dialog is first shown
  HWND hwndBehind;    // where it was put among its siblings when made (HWND_TOP,
                      // HWND_BOTTOM or the sibling it lies behind)
  BOOL fRealized;     // dialogs: shown once, every control has its widget
  HWND hwndFocusInit; // dialogs: the control that takes the focus first
  ULONG ulResult;     // dialogs: WinDismissDlg's result
  BOOL fDestroying;
  // notebook state
  std::vector<PMPAGE> pages;
  ULONG ulTopPage;
  LONG cxTab, cyTab;
};

// ---- the table ----------------------------------------------------------------
PMWND *PmFind(HWND hwnd);
HWND PmNewWindow(PMKIND kind, HWND hwndParent, HWND hwndOwner, ULONG id, ULONG flStyle);
// Takes a record out of the table (it is deleted by the caller).
void PmDropWindow(PMWND *pw);
// The children of a window (HWND_DESKTOP: the top level windows), in the
// order they were made.
std::vector<PMWND *> PmChildren(HWND hwnd);
std::vector<PMWND *> PmAllWindows();
// The first child of hwndParent with the id, or nullptr.
PMWND *PmChildWithId(HWND hwndParent, ULONG id);
inline BOOL PmIsTopLevel(const PMWND *pw) {
  return pw->hwndParent == HWND_DESKTOP;
}

// ---- widgets ----------------------------------------------------------------
// Which window a widget stands for; a widget that no longer stands for its
// window finds nothing.
PMWND *PmFromWidget(const QWidget *w);
void PmBindWidget(const QWidget *w, HWND hwnd);
void PmUnbindWidget(const QWidget *w);
// A widget that is to stand for a window was given the toolkit's own
// accessible interface before it did (its settings announce themselves as
// it is set up): binding it drops that interface, so that the next one
// asked for describes the window.
void PmNoteEarlyInterface(const QWidget *w);
QWidget *PmParentWidget(HWND hwndParent);

// ---- classes ------------------------------------------------------------------
// The predefined classes are small integers in the pointer's place.
BOOL PmIsAtomClass(PCSZ psz);
// Registers a class by name or atom (WC_...); a later registration of the
// same name replaces the earlier one.
void PmRegisterClassRecord(PCSZ pszClass, const PMCLASS &cls);
const PMCLASS *PmFindClass(PCSZ pszClass);
// The name of the class of a window: "#3" for WC_BUTTON, as the platform
// names its predefined classes, else the registered name.
std::string PmClassName(const PMWND *pw);

// ---- the session ----------------------------------------------------------------
// Whether WinInitialize has opened the session (and not yet closed it).
BOOL PmAppReady();
void PmSetAppReady(BOOL fReady);
// Whether the session shows no windows (WI_NODISPLAY): windows are records
// without widgets, made, filled and read but never drawn, and nothing of
// the toolkit's display side (fonts, pixmaps, the screen) is touched.
BOOL PmHeadless();
void PmSetHeadless(BOOL fHeadless);
// How deep the toolkit is in delivering events. A window procedure called
// from a widget's event (WM_SIZE from a resize, for one) may destroy that
// widget's window or one around it; the widget is then still running, so
// it is hidden at once and deleted only when the toolkit is done with it.
int &PmEventDepth();
// Whether a window system draws decorations at all: the offscreen and
// minimal platforms only pretend to have a frame.
bool PmDecorated();
// The height of the primary screen: PM's y counts up from its bottom edge.
int PmScreenHeight();

// The kind of a static (SS_TEXT ... SS_SYSICON), without the SS_AUTOSIZE
// flag beside it.
inline ULONG PmStaticKind(ULONG flStyle) {
  return flStyle & 0x3f;
}
