// The report of --text and --json: every page of the notebook, read from
// its filled dialog, printed to standard output.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "json.h"
#include "pages/report.h"
#include "shell/shell.h"

// The notebook's page windows, in page order.
static std::vector<HWND> PageWindows(HWND hwndNB) {
  std::vector<HWND> pages;
  for (ULONG id = LONGFROMMR(
           WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(0), MPFROM2SHORT(BKA_FIRST, 0)));
       id; id = LONGFROMMR(
               WinSendMsg(hwndNB, BKM_QUERYPAGEID, MPFROMLONG(id), MPFROM2SHORT(BKA_NEXT, 0))))
    pages.push_back(
        HWNDFROMMR(WinSendMsg(hwndNB, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(id), MPVOID)));
  return pages;
}

int PrintReport(HWND hwndClient, ULONG ulReport) {
  std::vector<HWND> pages = PageWindows(WinWindowFromID(hwndClient, NOTEBOOK_ID));
  std::string out;
  if (ulReport == REPORT_TEXT) {
    for (size_t i = 0; i < pages.size(); ++i)
      out += (i ? "\n" : "") + PageText(pages[i]);
  } else {
    HJSON hDoc = JsonCreate(JSON_OBJECT);
    JsonAddString(hDoc, "program", "tolvane");
    JsonAddString(hDoc, "version", PROGRAM_VERSION);
    HJSON hPages = JsonCreate(JSON_ARRAY);
    for (size_t i = 0; i < pages.size(); ++i)
      JsonAddValue(hPages, NULL, PageJson(pages[i], (ULONG)i + 1));
    JsonAddValue(hDoc, "pages", hPages);
    out.resize(JsonWrite(hDoc, NULL, 0) + 1);
    out.resize(JsonWrite(hDoc, &out[0], (ULONG)out.size()));
    JsonDestroy(hDoc);
  }
  if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
    fprintf(stderr, "tolvane: cannot write the report: %s\n", strerror(errno));
    return 1;
  }
  return 0;
}
