// The window manager: windows, messages, dialogs from resources, the
// notebook control, message boxes and text measuring.
//
// Coordinates have their origin at the lower left corner of the parent
// window; y grows upward.
#pragma once

#include "os2def.h"

typedef LHANDLE HWND;
typedef HWND *PHWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HPS;
typedef LHANDLE HACCEL;

typedef void *MPARAM;
typedef MPARAM *PMPARAM;
typedef void *MRESULT;

typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- message parameters ---------------------------------------------------
#define MPVOID ((MPARAM)0)
#define MPFROMP(p) ((MPARAM)(p))
#define MPFROMHWND(h) ((MPARAM)(uintptr_t)(h))
#define MPFROMCHAR(c) ((MPARAM)(uintptr_t)(UCHAR)(c))
#define MPFROMSHORT(s) ((MPARAM)(uintptr_t)(USHORT)(s))
#define MPFROM2SHORT(s1, s2)                                                                       \
  ((MPARAM)(uintptr_t)((ULONG)(USHORT)(s1) | ((ULONG)(USHORT)(s2) << 16)))
#define MPFROMLONG(l) ((MPARAM)(uintptr_t)(ULONG)(l))

#define PVOIDFROMMP(mp) ((PVOID)(mp))
#define HWNDFROMMP(mp) ((HWND)(uintptr_t)(mp))
#define CHAR1FROMMP(mp) ((UCHAR)(uintptr_t)(mp))
#define SHORT1FROMMP(mp) ((USHORT)(uintptr_t)(mp))
#define SHORT2FROMMP(mp) ((USHORT)((uintptr_t)(mp) >> 16))
#define LONGFROMMP(mp) ((ULONG)(uintptr_t)(mp))

#define MRFROMP(p) ((MRESULT)(p))
#define MRFROMSHORT(s) ((MRESULT)(uintptr_t)(USHORT)(s))
#define MRFROM2SHORT(s1, s2)                                                                       \
  ((MRESULT)(uintptr_t)((ULONG)(USHORT)(s1) | ((ULONG)(USHORT)(s2) << 16)))
#define MRFROMLONG(l) ((MRESULT)(uintptr_t)(ULONG)(l))
#define PVOIDFROMMR(mr) ((PVOID)(mr))
#define SHORT1FROMMR(mr) ((USHORT)(uintptr_t)(mr))
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#define LONGFROMMR(mr) ((ULONG)(uintptr_t)(mr))
#define HWNDFROMMR(mr) ((HWND)(uintptr_t)(mr))

// ---- records --------------------------------------------------------------
typedef struct _POINTL {
  LONG x;
  LONG y;
} POINTL;
typedef POINTL *PPOINTL;

typedef struct _RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
} RECTL;
typedef RECTL *PRECTL;

typedef struct _QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
} QMSG;
typedef QMSG *PQMSG;

typedef struct _SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
} SWP;
typedef SWP *PSWP;

#define FACESIZE 32
typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
} FONTMETRICS;
typedef FONTMETRICS *PFONTMETRICS;

// ---- special windows ------------------------------------------------------
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// the frame's client window
#define FID_CLIENT 0x8008

// WinQueryWindow codes
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// ---- messages -------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x000d
#define WM_SETFOCUS 0x000f
#define WM_COMMAND 0x0020
#define WM_SYSCOMMAND 0x0021
#define WM_HELP 0x0022
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002a
#define WM_CONTROL 0x0030
#define WM_INITDLG 0x003b
#define WM_ERASEBACKGROUND 0x004f
#define WM_CHAR 0x007a
#define WM_USER 0x1000

// WM_COMMAND's second parameter: low half the source
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2
#define CMDSRC_ACCELERATOR 3
#define CMDSRC_OTHER 0

// WM_SYSCOMMAND commands
#define SC_CLOSE 0x8004

// ---- window styles --------------------------------------------------------
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_ANIMATE 0x00400000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL
#define WS_MULTISELECT 0x00040000UL

// class styles
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_HITTEST 0x00000008UL
#define CS_PUBLIC 0x00000010UL
#define CS_FRAME 0x00000020UL
#define CS_CLIPCHILDREN 0x20000000UL
#define CS_CLIPSIBLINGS 0x10000000UL
#define CS_PARENTCLIP 0x08000000UL
#define CS_SAVEBITS 0x04000000UL
#define CS_SYNCPAINT 0x02000000UL

// frame creation flags
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_VERTSCROLL 0x00000040UL
#define FCF_HORZSCROLL 0x00000080UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_SHELLPOSITION 0x00000400UL
#define FCF_TASKLIST 0x00000800UL
#define FCF_NOBYTEALIGN 0x00001000UL
#define FCF_NOMOVEWITHOWNER 0x00002000UL
#define FCF_ICON 0x00004000UL
#define FCF_ACCELTABLE 0x00008000UL

// frame styles
#define FS_ICON 0x00000001UL
#define FS_ACCELTABLE 0x00000002UL
#define FS_SHELLPOSITION 0x00000004UL
#define FS_TASKLIST 0x00000008UL
#define FS_NOBYTEALIGN 0x00000010UL
#define FS_NOMOVEWITHOWNER 0x00000020UL
#define FS_SYSMODAL 0x00000040UL
#define FS_DLGBORDER 0x00000080UL
#define FS_BORDER 0x00000100UL
#define FS_SCREENALIGN 0x00000200UL
#define FS_MOUSEALIGN 0x00000400UL
#define FS_SIZEBORDER 0x00000800UL
#define FS_AUTOICON 0x00001000UL

// WinSetWindowPos flags
#define SWP_SIZE 0x0001UL
#define SWP_MOVE 0x0002UL
#define SWP_ZORDER 0x0004UL
#define SWP_SHOW 0x0008UL
#define SWP_HIDE 0x0010UL
#define SWP_NOREDRAW 0x0020UL
#define SWP_NOADJUST 0x0040UL
#define SWP_ACTIVATE 0x0080UL
#define SWP_DEACTIVATE 0x0100UL
#define SWP_MINIMIZE 0x0400UL
#define SWP_MAXIMIZE 0x0800UL
#define SWP_RESTORE 0x1000UL

// ---- control classes ------------------------------------------------------
#define WC_FRAME ((PCSZ)(uintptr_t)0xffff0001U)
#define WC_BUTTON ((PCSZ)(uintptr_t)0xffff0003U)
#define WC_STATIC ((PCSZ)(uintptr_t)0xffff0005U)
#define WC_ENTRYFIELD ((PCSZ)(uintptr_t)0xffff0006U)
#define WC_NOTEBOOK ((PCSZ)(uintptr_t)0xffff0028U)

// static control styles
#define SS_TEXT 0x0001UL
#define SS_GROUPBOX 0x0002UL
#define SS_ICON 0x0003UL
#define SS_BITMAP 0x0004UL
#define SS_FGNDRECT 0x0005UL
#define SS_HALFTONERECT 0x0006UL
#define SS_BKGNDRECT 0x0007UL
#define SS_FGNDFRAME 0x0008UL
#define SS_HALFTONEFRAME 0x0009UL
#define SS_BKGNDFRAME 0x000aUL
#define SS_SYSICON 0x000bUL
#define SS_AUTOSIZE 0x0040UL

// text alignment of SS_TEXT statics
#define DT_LEFT 0x0000UL
#define DT_CENTER 0x0100UL
#define DT_RIGHT 0x0200UL
#define DT_TOP 0x0000UL
#define DT_VCENTER 0x0400UL
#define DT_BOTTOM 0x0800UL
#define DT_MNEMONIC 0x2000UL
#define DT_WORDBREAK 0x4000UL

// button styles
#define BS_PUSHBUTTON 0x0000UL
#define BS_HELP 0x0100UL
#define BS_DEFAULT 0x0400UL

// entry field styles
#define ES_LEFT 0x0000UL
#define ES_CENTER 0x0001UL
#define ES_RIGHT 0x0002UL
#define ES_AUTOSCROLL 0x0004UL
#define ES_MARGIN 0x0008UL
#define ES_READONLY 0x0020UL

// ---- notebook -------------------------------------------------------------
#define BKS_BACKPAGESBR 0x00000001UL
#define BKS_BACKPAGESBL 0x00000002UL
#define BKS_BACKPAGESTR 0x00000004UL
#define BKS_BACKPAGESTL 0x00000008UL
#define BKS_MAJORTABRIGHT 0x00000010UL
#define BKS_MAJORTABLEFT 0x00000020UL
#define BKS_MAJORTABTOP 0x00000040UL
#define BKS_MAJORTABBOTTOM 0x00000080UL
#define BKS_SQUARETABS 0x00000000UL
#define BKS_ROUNDEDTABS 0x00000100UL
#define BKS_POLYGONTABS 0x00000200UL
#define BKS_SOLIDBIND 0x00000000UL
#define BKS_SPIRALBIND 0x00000400UL
#define BKS_STATUSTEXTLEFT 0x00000000UL
#define BKS_STATUSTEXTRIGHT 0x00001000UL
#define BKS_STATUSTEXTCENTER 0x00002000UL
#define BKS_TABTEXTLEFT 0x00000000UL
#define BKS_TABTEXTRIGHT 0x00004000UL
#define BKS_TABTEXTCENTER 0x00008000UL

// page styles and insertion order (BKM_INSERTPAGE)
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100
#define BKA_END 0x0200
#define BKA_LAST 0x0002
#define BKA_FIRST 0x0004
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020

// BKM_SETDIMENSIONS kinds
#define BKA_MAJORTAB 0x0001
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0100

#define BKM_CALCPAGERECT 0x0353
#define BKM_DELETEPAGE 0x0354
#define BKM_INSERTPAGE 0x0355 // mp1 reference page id, mp2 (style, order) -> page id
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357 // mp1 page id
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359 // mp1 reference page id, mp2 (BKA_FIRST/NEXT/TOP...)
#define BKM_QUERYPAGEDATA 0x035a
#define BKM_QUERYPAGEWINDOWHWND 0x035b // mp1 page id -> HWND
#define BKM_QUERYTABTEXT 0x035d
#define BKM_SETDIMENSIONS 0x035e // mp1 (cx, cy), mp2 kind
#define BKM_SETPAGEDATA 0x035f
#define BKM_SETPAGEWINDOWHWND 0x0360 // mp1 page id, mp2 hwnd
#define BKM_SETSTATUSLINETEXT 0x0361 // mp1 page id, mp2 text
#define BKM_SETTABTEXT 0x0363        // mp1 page id, mp2 text
#define BKM_QUERYSTATUSLINETEXT 0x0366

// BKM_QUERYTABTEXT and BKM_QUERYSTATUSLINETEXT: mp1 page id, mp2 the
// buffer; the result is the length of the text copied.
typedef struct _BOOKTEXT {
  PSZ pString;
  ULONG textLen; // size of the buffer, with room for the terminating zero
} BOOKTEXT;
typedef BOOKTEXT *PBOOKTEXT;

// BKM_DELETEPAGE kinds
#define BKA_SINGLE 0x0001
#define BKA_TAB 0x0002
#define BKA_ALL 0x0004

// ---- message boxes --------------------------------------------------------
#define MB_OK 0x0000UL
#define MB_OKCANCEL 0x0001UL
#define MB_RETRYCANCEL 0x0002UL
#define MB_ABORTRETRYIGNORE 0x0003UL
#define MB_YESNO 0x0004UL
#define MB_YESNOCANCEL 0x0005UL
#define MB_CANCEL 0x0006UL
#define MB_ENTER 0x0007UL
#define MB_ENTERCANCEL 0x0008UL
#define MB_NOICON 0x0000UL
#define MB_QUERY 0x0010UL
#define MB_WARNING 0x0020UL
#define MB_INFORMATION 0x0030UL
#define MB_ERROR 0x0040UL
#define MB_DEFBUTTON1 0x0000UL
#define MB_DEFBUTTON2 0x0100UL
#define MB_DEFBUTTON3 0x0200UL
#define MB_APPLMODAL 0x0000UL
#define MB_SYSTEMMODAL 0x1000UL
#define MB_HELP 0x2000UL
#define MB_MOVEABLE 0x4000UL

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xffff

#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xffff

// ---- text boxes -----------------------------------------------------------
#define TXTBOX_TOPLEFT 0
#define TXTBOX_BOTTOMLEFT 1
#define TXTBOX_TOPRIGHT 2
#define TXTBOX_BOTTOMRIGHT 3
#define TXTBOX_CONCAT 4
#define TXTBOX_COUNT 5

// ---- accelerator tables ---------------------------------------------------
// A key, with the shift keys it needs, that stands for a command: pressed
// in a frame whose table holds it, the frame gets WM_COMMAND with the
// command (source CMDSRC_ACCELERATOR) and hands it to its client.
#define AF_CHAR 0x0001       // key is a character (case counts as typed)
#define AF_VIRTUALKEY 0x0002 // key is a VK_ code
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020

#define VK_BACKSPACE 0x05
#define VK_TAB 0x06
#define VK_BACKTAB 0x07
#define VK_NEWLINE 0x08
#define VK_ESC 0x0f
#define VK_SPACE 0x10
#define VK_PAGEUP 0x11
#define VK_PAGEDOWN 0x12
#define VK_END 0x13
#define VK_HOME 0x14
#define VK_LEFT 0x15
#define VK_UP 0x16
#define VK_RIGHT 0x17
#define VK_DOWN 0x18
#define VK_INSERT 0x1a
#define VK_DELETE 0x1b
#define VK_ENTER 0x1e
#define VK_F1 0x20

typedef struct _ACCEL {
  USHORT fs;  // AF_ flags
  USHORT key; // the character or VK_ code
  USHORT cmd; // the command
} ACCEL;
typedef ACCEL *PACCEL;

typedef struct _ACCELTABLE {
  USHORT cAccel;
  USHORT codepage;
  const ACCEL *paccel; // cAccel entries
} ACCELTABLE;
typedef ACCELTABLE *PACCELTABLE;

// ---- the clipboard ----------------------------------------------------------
// CF_TEXT: a zero-terminated text in the window manager's texts (UTF-8, or
// code page 850 where it is not UTF-8), lines ended by a line feed (a
// carriage return before it is dropped). The clipboard keeps its own copy.
#define CF_TEXT 1
#define CFI_POINTER 0x0400

// ---- code pages ---------------------------------------------------------------
// WinCpTranslateString: 0 as the source is a window manager's text (UTF-8
// where it is UTF-8, else 850); 1208 is UTF-8, the one target.
#define CP_WINTEXT 0
#define CP_850 850
#define CP_UTF8 1208

// ---- calls ----------------------------------------------------------------
// WinInitialize's options: WI_NODISPLAY opens a session that shows no
// window and needs no display (windows are made, filled and read, never
// drawn: a report of what a window would show). Without options the
// session opens the display.
#define WI_NODISPLAY 0x00000001
HAB WinInitialize(ULONG flOptions);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flStyleClient, HMODULE hmod, ULONG idResources,
                        PHWND phwndClient);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
BOOL WinDestroyWindow(HWND hwnd);

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
// QW_TOP and QW_BOTTOM of HWND_DESKTOP give the first and last top level
// window; QW_NEXT and QW_PREV go from one sibling to the next, in the order
// they were made.
HWND WinQueryWindow(HWND hwnd, LONG lCode);
// The name of a window's class: a registered class's name, or for the
// predefined classes "#" and the class number ("#3" for WC_BUTTON).
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);
#define QWS_ID (-1)
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
#define QWL_STYLE (-2)
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
// The anchor block of the session a window belongs to; NULLHANDLE for a
// window that is not there.
HAB WinQueryAnchorBlock(HWND hwnd);

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast);
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// WinGetMsg without waiting: FALSE when no message matches. PM_REMOVE
// takes the message out of the queue.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl);
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);
// Converts points between dialog units of a dialog's font and its window
// coordinates (pixels): to window coordinates with fCalcWindowCoords TRUE,
// to dialog units, each rounded to the nearest, with FALSE.
BOOL WinMapDlgPoints(HWND hwndDlg, PPOINTL prgwptl, ULONG cwpt, BOOL fCalcWindowCoords);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);

HWND WinQueryFocus(HWND hwndDesktop);
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);

// The desktop's name for the program: the base name of its desktop entry
// (without ".desktop"), by which docks and task bars find its icon and
// name. Set it before the first window is made.
BOOL WinSetDesktopFileName(HAB hab, PCSZ pszName);

// Translates a text from one code page into another (CP_ values), at most
// cchDestMax bytes with the terminating zero, never cutting a character;
// returns the bytes written without the zero.
ULONG WinCpTranslateString(HAB hab, ULONG cpSrc, PCSZ pszSrc, ULONG cpDst, ULONG cchDestMax,
                           PSZ pchDest);

BOOL WinOpenClipbrd(HAB hab);
BOOL WinEmptyClipbrd(HAB hab);
// ulData: a pointer to the data (CFI_POINTER), which is copied at once.
BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo);
// A pointer to the clipboard's text (CF_TEXT), valid until it is closed;
// 0 when it holds none.
LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt);
BOOL WinCloseClipbrd(HAB hab);

HACCEL WinCreateAccelTable(HAB hab, PACCELTABLE pAccelTable);
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
// Gives a frame window its accelerator table (NULLHANDLE: none).
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
BOOL WinDestroyAccelTable(HACCEL haccel);

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle);

HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCH pchString, LONG lCount2, PPOINTL aptlPoints);

// ---- resources bound into the executable ----------------------------------
// A dialog template: a frame window holding controls in creation order,
// positions and sizes in dialog units (x: a quarter of the dialog font's
// average character width, y: an eighth of its height), lower left origin.
// Texts are in the template's code page.
typedef struct _DLGITEMDEF {
  PCSZ pszClass; // WC_... or a registered class name
  ULONG id;
  PCSZ pszText; // for an SS_ICON static: "#<icon id>"
  ULONG flStyle;
  SHORT x, y, cx, cy;
  // A presentation parameter of a static text: NULL, or PP_COLUMNS(units):
  // the text is laid out in character cells that many dialog units wide,
  // each word starting at its first character's cell, as a fixed-pitch
  // font would place it (a heading whose words stand over columns).
  PCSZ pszPresParam = nullptr;
} DLGITEMDEF;

#define PP_COLUMNS_TEXT(units) ("columns " #units)
#define PP_COLUMNS(units) PP_COLUMNS_TEXT(units)

typedef struct _DLGTEMPLATEDEF {
  ULONG id;
  ULONG codePage; // 850
  PCSZ pszTitle;
  ULONG flStyle;       // WS_ and FS_ styles of the dialog frame
  ULONG flCreateFlags; // FCF_ frame controls (0: none)
  SHORT x, y, cx, cy;
  ULONG cItems;
  const DLGITEMDEF *pItems;
} DLGTEMPLATEDEF;

// An icon: one or more images, each an XPM image (its lines, as XPM files
// hold them in C form).
typedef struct _ICONDEF {
  ULONG id;
  ULONG cImages;
  const char *const *const *apImages;
} ICONDEF;

// An accelerator table among the resources.
typedef struct _ACCELTABLEDEF {
  ULONG id;
  ACCELTABLE table;
} ACCELTABLEDEF;

typedef struct _RESDIR {
  ULONG cDialogs;
  const DLGTEMPLATEDEF *pDialogs;
  ULONG cIcons;
  const ICONDEF *pIcons;
  ULONG cAccelTables = 0;
  const ACCELTABLEDEF *pAccelTables = nullptr;
} RESDIR;

// Defined by the executable's resources (resources/ for the program).
extern const RESDIR ResourceDirectory;
