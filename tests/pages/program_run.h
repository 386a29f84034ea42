// The program as a whole, run by the tests: its real entry with a
// scripted control-program host whose queries double as a hook into
// start-up, and actions scheduled on the running message loop.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "pages/pages.h"
#include "pm/qt/windows.h"
#include "scripted_host.h"
#include "shell/shell.h"

int TolvaneMain(int argc, char **argv);

inline const char kTitle[] = "Tolvane V. 1.00     -     (C) 2026 Tolvane developers";

// A scripted host that reports each query before answering it.
class HookHost : public ScriptedHost {
public:
  std::function<void()> onQuery;
  APIRET SysValue(ULONG index, uint64_t &value) override {
    if (onQuery)
      onQuery();
    return ScriptedHost::SysValue(index, value);
  }
  APIRET DriveAlloc(ULONG drive, dos::FsAlloc &out) override {
    if (onQuery)
      onQuery();
    return ScriptedHost::DriveAlloc(drive, out);
  }
};

inline HWND FindKind(PMKIND kind) {
  for (PMWND *pw : PmAllWindows())
    if (pw->kind == kind && !pw->fDestroying)
      return pw->hwnd;
  return NULLHANDLE;
}

inline std::vector<HWND> AllOfKind(PMKIND kind) {
  std::vector<HWND> v;
  for (PMWND *pw : PmAllWindows())
    if (pw->kind == kind && !pw->fDestroying)
      v.push_back(pw->hwnd);
  return v;
}

inline QWidget *Widget(HWND hwnd) {
  PMWND *pw = PmFind(hwnd);
  return pw ? pw->w : nullptr;
}

inline HWND Frame() {
  return FindKind(PMK_FRAME);
}
inline HWND Client() {
  return WinWindowFromID(Frame(), FID_CLIENT);
}
inline HWND Notebook() {
  return WinWindowFromID(Client(), NOTEBOOK_ID);
}

// The page dialog of page iPage (0 to 3), by its template's first field.
inline HWND PageDialog(int iPage) {
  static const ULONG firstOwn[4] = {1006, 2002, 3101, 4101};
  for (HWND h : AllOfKind(PMK_DIALOG))
    if (WinWindowFromID(h, firstOwn[iPage]))
      return h;
  return NULLHANDLE;
}

// Turns the notebook to page iPage (0 to 3), as BKM_TURNTOPAGE does.
inline void TurnTo(int iPage) {
  WinSendMsg(Notebook(), BKM_TURNTOPAGE, MPFROMLONG(PmFind(Notebook())->pages[iPage].ulId), MPVOID);
}

// The dialog the notebook shows now.
inline HWND TopPage() {
  for (int i = 0; i < 4; i++) {
    HWND h = PageDialog(i);
    if (h && WinIsWindowVisible(h))
      return h;
  }
  return NULLHANDLE;
}

inline SWP Pos(HWND hwnd) {
  SWP swp = {};
  WinQueryWindowPos(hwnd, &swp);
  return swp;
}

// Runs the program with the host; `action` runs once the message loop
// is running. A watchdog ends a loop that does not end by itself.
struct ProgramRun {
  HookHost host;
  std::function<void()> onQuery;
  std::function<void()> action;
  bool watchdogFired = false;
  int rc = -1;

  void Go(int watchdogMs = 8000) {
    QUIT = FALSE;
    bool scheduled = false;
    host.SetSysValue(QSV_BOOT_DRIVE, 3);
    host.AddLocalDrive(3, "SYSTEM", "EXT4", 8, 512, 1000, 500);
    host.onQuery = [&] {
      if (onQuery)
        onQuery();
      if (!scheduled) { // the window layer is up: the first page is loading
        scheduled = true;
        QTimer::singleShot(0, [this] {
          if (action)
            action();
        });
        QTimer::singleShot(watchdogMs, [this] {
          watchdogFired = true;
          WinPostMsg(Frame(), WM_QUIT, MPVOID, MPVOID);
        });
      }
    };
    ScopedHost use(host);
    char arg0[] = "tolvane", *argv[] = {arg0, nullptr};
    rc = TolvaneMain(1, argv);
    host.onQuery = nullptr;
  }
};

// What a message box showed before it was closed.
struct BoxSeen {
  bool seen = false;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;
  bool information = false; // shows the information icon
};

// Closes the next modal box with its only button and tells what it showed.
inline void CloseNextBox(BoxSeen *seen) {
  QTimer::singleShot(50, [seen] {
    QWidget *box = QApplication::activeModalWidget();
    if (!box) {
      CloseNextBox(seen); // not up yet
      return;
    }
    seen->seen = true;
    seen->title = box->windowTitle().toStdString();
    if (QMessageBox *mb = qobject_cast<QMessageBox *>(box))
      seen->information = mb->icon() == QMessageBox::Information;
    for (QLabel *l : box->findChildren<QLabel *>())
      if (l->text().size() > (qsizetype)seen->text.size())
        seen->text = l->text().toStdString();
    QAbstractButton *only = nullptr;
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
      if (!b->isVisible())
        continue;
      seen->buttons.push_back(b->text().remove('&').toStdString());
      only = b;
    }
    if (only)
      only->click();
    else
      box->close();
  });
}
