// The program's command line: no option opens the window; --text and
// --json print the pages as a report instead; --help and --version say
// what the program is.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"

static const char Usage[] = "usage: tolvane [--text | --json | --help | --version]\n"
                            "Shows this machine's configuration in a window of four pages.\n"
                            "  --text     print the four pages as text and end\n"
                            "  --json     print the four pages as one JSON document and end\n"
                            "  --help     print this text and end\n"
                            "  --version  print the program's name and version and end\n";

int ReadOptions(int argc, char **argv, ULONG *pulReport) {
  *pulReport = REPORT_NONE;
  if (argc <= 1)
    return -1;
  if (argc == 2 && strcmp(argv[1], "--text") == 0) {
    *pulReport = REPORT_TEXT;
    return -1;
  }
  if (argc == 2 && strcmp(argv[1], "--json") == 0) {
    *pulReport = REPORT_JSON;
    return -1;
  }
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(Usage, stdout);
    return fflush(stdout) == 0 ? 0 : 1;
  }
  if (argc == 2 && strcmp(argv[1], "--version") == 0) {
    fputs("tolvane " PROGRAM_VERSION "\n", stdout);
    return fflush(stdout) == 0 ? 0 : 1;
  }
  fputs(Usage, stderr);
  return 2;
}
