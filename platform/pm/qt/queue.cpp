// The message queue: posting, sending, the loop's getting and
// dispatching, and the default window procedure.
#include "queue.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <cstring>
#include <deque>

#include "pm/pmtool.h"

namespace {

// One queue serves all windows. Messages stand in the order they were posted, but a filter may
// take one from the middle.
std::deque<QMSG> g_queue;
QElapsedTimer g_clock;
PFNPMIDLE g_pfnIdle = nullptr;
void *g_pvIdle = nullptr;

} // namespace

void PmQueueStart() {
  g_queue.clear();
  g_clock.start();
}

void PmQueueClear() {
  g_queue.clear();
}

void PmSetIdleHook(PFNPMIDLE pfnIdle, void *pv) {
  g_pfnIdle = pfnIdle;
  g_pvIdle = pv;
}

MRESULT PmCallProc(PMWND *pw, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (pw->pfn)
    return pw->pfn(pw->hwnd, msg, mp1, mp2);
  return WinDefWindowProc(pw->hwnd, msg, mp1, mp2);
}

HMQ WinCreateMsgQueue(HAB hab, LONG cmsg) {
  (void)cmsg;
  // The queue handle is only the token 1, since there is a single queue. It grows as needed, so
  // cmsg sets no limit.
  if (!PmAppReady() || hab != (HAB)1)
    return NULLHANDLE;
  return (HMQ)1;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  if (hmq != (HMQ)1)
    return FALSE;
  g_queue.clear();
  return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A null handle is let through for messages to no window, such as the WM_QUIT of
  // WinDefWindowProc.
  if (hwnd != NULLHANDLE && !PmFind(hwnd))
    return FALSE;
  QMSG q;
  memset(&q, 0, sizeof(q));
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = g_clock.isValid() ? (ULONG)g_clock.elapsed() : 0;
  if (PmAppReady() && !PmHeadless()) {
    QPoint p = QCursor::pos();
    q.ptl.x = p.x();
    // Qt counts y down from the top, PM up from the bottom: at a height of 1080, Qt's 0 becomes
    // 1079 and 1079 becomes 0.
    q.ptl.y = PmScreenHeight() - 1 - p.y();
  }
  g_queue.push_back(q);
  // WinGetMsg may be asleep in processEvents and would not notice the new entry without this.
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
  // Quitting passes every filter, so a loop that waits for one window's messages can still end.
  if (q.msg == WM_QUIT)
    return TRUE;
  if (hwndFilter && q.hwnd != hwndFilter)
    return FALSE;
  if (first == 0 && last == 0)
    return TRUE;
  if (first <= last)
    return q.msg >= first && q.msg <= last;
  // With first above last the range is turned inside out: 200 and 100 accept 200 and up or 100 and
  // down, but not 150.
  return q.msg >= first || q.msg <= last;
}

BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  if (!PmAppReady() || hab != (HAB)1 || !pqmsg)
    return FALSE;
  for (;;) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
      if (!Matches(*it, hwndFilter, msgFilterFirst, msgFilterLast))
        continue;
      *pqmsg = *it;
      g_queue.erase(it);
      return pqmsg->msg != WM_QUIT;
    }
    // The idle hook may post messages. A changed size sends the loop back to scan the queue before
    // it waits.
    size_t before = g_queue.size();
    if (g_pfnIdle)
      g_pfnIdle(g_pvIdle);
    if (g_queue.size() != before)
      continue;
    // a session that shows nothing gets no input: nothing more can come
    if (PmHeadless()) {
      memset(pqmsg, 0, sizeof *pqmsg);
      pqmsg->msg = WM_QUIT;
      return FALSE;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast,
                ULONG fl) {
  // Unlike WinGetMsg this neither waits nor runs the idle hook, and it returns TRUE for WM_QUIT as
  // well.
  if (!PmAppReady() || hab != (HAB)1 || !pqmsg)
    return FALSE;
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (!Matches(*it, hwndFilter, msgFilterFirst, msgFilterLast))
      continue;
    *pqmsg = *it;
    if (fl & PM_REMOVE)
      g_queue.erase(it);
    return TRUE;
  }
  return FALSE;
}

MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg) {
  (void)hab;
  if (!pqmsg)
    return (MRESULT)0;
  // The window may have been destroyed since the message was posted; the message is then dropped
  // with a result of 0.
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
    // Closing does not destroy the window here: the posted WM_QUIT makes WinGetMsg return FALSE,
    // which ends a loop built on it.
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
    return (MRESULT)0;
  default:
    return (MRESULT)0;
  }
}
