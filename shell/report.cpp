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

int PrintReport(HWND hwndClient, ULONG ulReport) {
  std::vector<NBPAGEREF> pages = NotebookPages(WinWindowFromID(hwndClient, NOTEBOOK_ID));
  std::string out;
  if (ulReport == REPORT_TEXT) {
    for (size_t i = 0; i < pages.size(); ++i)
      out += (i ? "\n" : "") + PageText(pages[i].hwndPage);
  } else {
    HJSON hDoc = JsonCreate(JSON_OBJECT);
    JsonAddString(hDoc, "program", "tolvane");
    JsonAddString(hDoc, "version", PROGRAM_VERSION);
    HJSON hPages = JsonCreate(JSON_ARRAY);
    for (size_t i = 0; i < pages.size(); ++i)
      JsonAddValue(hPages, NULL, PageJson(pages[i].hwndPage, (ULONG)i + 1));
    JsonAddValue(hDoc, "pages", hPages);
    // written once into room for any ordinary report, twice only when
    // it is longer
    out.resize(65536);
    ULONG cb = JsonWrite(hDoc, &out[0], (ULONG)out.size());
    if (cb >= out.size()) {
      out.resize(cb + 1);
      cb = JsonWrite(hDoc, &out[0], (ULONG)out.size());
    }
    out.resize(cb);
    JsonDestroy(hDoc);
  }
  if (fwrite(out.data(), 1, out.size(), stdout) != out.size() || fflush(stdout) != 0) {
    fprintf(stderr, "tolvane: cannot write the report: %s\n", strerror(errno));
    return 1;
  }
  return 0;
}
