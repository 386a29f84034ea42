// One window-manager session for a whole test program, and small helpers
// to read dialogs back.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pmwin.h"

// The window-manager session of the test program: opened by the first
// test that needs it, closed when all tests have run.
class PmSession : public ::testing::Environment {
public:
  static inline HAB hab = 0;
  static inline HMQ hmq = 0;
  void TearDown() override {
    if (hmq)
      WinDestroyMsgQueue(hmq);
    if (hab)
      WinTerminate(hab);
    hmq = 0;
    hab = 0;
  }
};
inline ::testing::Environment *const kPmSession =
    ::testing::AddGlobalTestEnvironment(new PmSession);

inline HAB TestHab() {
  if (!PmSession::hab) {
    PmSession::hab = WinInitialize(0);
    PmSession::hmq = WinCreateMsgQueue(PmSession::hab, 0);
  }
  return PmSession::hab;
}

// The text of a dialog control, "<none>" when there is no such control.
inline std::string ItemText(HWND hwndDlg, ULONG id) {
  if (!WinWindowFromID(hwndDlg, id))
    return "<none>";
  CHAR buf[512];
  memset(buf, 0, sizeof buf);
  WinQueryDlgItemText(hwndDlg, id, sizeof buf, buf);
  return buf;
}
