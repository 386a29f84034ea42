// The clipboard on the toolkit's: plain text (CF_TEXT). The program's copy
// stays on offer for as long as the program runs.
#include <QClipboard>
#include <QGuiApplication>
#include <string>

#include "text.h"
#include "windows.h"

namespace {

bool g_fOpen = false;
std::string g_text; // what WinQueryClipbrdData hands out, while open

} // namespace

BOOL WinOpenClipbrd(HAB hab) {
  if (!PmAppReady() || PmHeadless() || hab != (HAB)1 || g_fOpen)
    return FALSE;
  g_fOpen = true;
  return TRUE;
}

BOOL WinEmptyClipbrd(HAB hab) {
  if (!g_fOpen || hab != (HAB)1)
    return FALSE;
  QGuiApplication::clipboard()->clear();
  return TRUE;
}

BOOL WinSetClipbrdData(HAB hab, LHANDLE ulData, ULONG fmt, ULONG rgfFmtInfo) {
  if (!g_fOpen || hab != (HAB)1 || fmt != CF_TEXT || !(rgfFmtInfo & CFI_POINTER) || !ulData)
    return FALSE;
  QString text = PmText((const char *)ulData);
  // the desktop's texts end their lines with a line feed alone
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  return TRUE;
}

LHANDLE WinQueryClipbrdData(HAB hab, ULONG fmt) {
  if (!g_fOpen || hab != (HAB)1 || fmt != CF_TEXT)
    return 0;
  QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  if (text.isNull())
    return 0;
  g_text = text.toUtf8().toStdString();
  return (LHANDLE)g_text.c_str();
}

BOOL WinCloseClipbrd(HAB hab) {
  if (!g_fOpen || hab != (HAB)1)
    return FALSE;
  g_fOpen = false;
  g_text.clear();
  return TRUE;
}
