// The window manager's inner records, shared by its parts: the window table,
// the message queue, text conversion and dialog units.
#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "pmwin.h"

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
  BOOL fManagedPage;           // placed by a notebook, not by its PM rectangle
  BOOL fHasDU;                 // created from a template: position in dialog units
  SHORT dux, duy, ducx, ducy;
  LONG lInflate;      // entry fields with a margin: pixels drawn outside
  double cxCell;      // statics laid out in character cells: a cell's width in pixels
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

// ---- the window table (handles are never reused during a run) -----------
PMWND *PmFind(HWND hwnd);
PMWND *PmFromWidget(const QWidget *w);
void PmBindWidget(const QWidget *w, HWND hwnd);
HWND PmNewWindow(PMKIND kind, HWND hwndParent, HWND hwndOwner, ULONG id, ULONG flStyle);
std::vector<PMWND *> PmChildren(HWND hwnd);
std::vector<PMWND *> PmAllWindows();
QWidget *PmParentWidget(HWND hwndParent);
BOOL PmAppReady();
// Whether a window system draws decorations at all: the offscreen and
// minimal platforms only pretend to have a frame.
bool PmDecorated();
// The kind of a static (SS_TEXT ... SS_SYSICON), without the SS_AUTOSIZE
// flag beside it.
inline ULONG PmStaticKind(ULONG flStyle) {
  return flStyle & 0x3f;
}

// Applies a window's PM rectangle to its widget (lower-left origin).
void PmApplyGeometry(PMWND *pw);
// Lays out the children of a window after its size changed and reports
// the new size with WM_SIZE when it differs from the last report.
void PmSizeChanged(PMWND *pw);
// Gives the deferred controls of a dialog their widgets (when it is first
// shown).
void PmRealizeChildren(PMWND *pd);
// A control that must have its widget now: its dialog's controls get theirs.
PMWND *PmWithWidget(PMWND *pw);
// Widget callbacks.
void PmWidgetResized(QWidget *w);
MRESULT PmCallProc(PMWND *pw, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- texts ----------------------------------------------------------------
QString PmCp850ToUnicode(const char *psz, size_t cch);
// A text handed to the window manager: UTF-8 when it is valid UTF-8,
// otherwise code page 850 (which every byte string is).
QString PmText(const std::string &raw);
// How many bytes of a text fit in cbMax bytes without cutting a character.
size_t PmTextFits(const std::string &raw, size_t cbMax);
QString PmTemplateText(PCSZ psz, ULONG codePage);
// "~" marks a mnemonic: converts to the widget toolkit's "&" notation.
QString PmMnemonicToQt(const QString &s);
// The text as drawn: "~~" shows as "~", a single "~" not at all.
QString PmMnemonicShown(const QString &s);
// The character after "~", lower case, or 0.
QChar PmMnemonicChar(const QString &s);

// ---- dialogs ----------------------------------------------------------------
QFont PmDialogFont();
// The width in pixels of a character cell of a PP_COLUMNS parameter, or 0.
double PmColumnsCell(const QFont &fontDialog, PCSZ pszPresParam);
// Where each word of a text laid out in cells of cxCell pixels starts (x),
// and the width the whole text takes.
struct PMWORD {
  double x;
  QString word;
};
std::vector<PMWORD> PmCellWords(const QString &text, double cxCell);
double PmTextWidth(const QFont &f, const QString &text, double cxCell);
// Dialog units to pixels: x by a quarter of the average character width,
// y by an eighth of the character height.
void PmDuToPixels(const QFont &f, SHORT x, SHORT y, SHORT cx, SHORT cy, LONG *px, LONG *py,
                  LONG *pcx, LONG *pcy);
const DLGTEMPLATEDEF *PmFindDialog(ULONG id);
const ICONDEF *PmFindIcon(ULONG id);
class QIcon;
class QPixmap;
QIcon PmIconFromResource(ULONG id);
QPixmap PmIconPixmap(ULONG id, int cxWanted);
void PmDropIconCache();
ULONG PmIconIdOf(const PMWND *pw);

// ---- controls -------------------------------------------------------------
MRESULT PmNotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PmControlProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT PmFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void PmNotebookLayout(PMWND *pw);
BOOL PmNotebookTurnTo(PMWND *pw, ULONG ulPageId);
void PmSetControlText(PMWND *pw);

// ---- the message loop's hook for the snapshot tool ------------------------
void PmSnapshotOnIdle();
