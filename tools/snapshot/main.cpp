// tolvane-snapshot DIR: runs the program's start-up up to its shown window
// and writes each notebook page as DIR/pageN.png and DIR/pageN.json.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "capture.h"

int TolvaneProgramMain(int argc, char **argv);

int main(int argc, char **argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    printf("usage: tolvane-snapshot DIR\n"
           "Runs tolvane up to its shown window and writes each page as DIR/pageN.png and\n"
           "DIR/pageN.json (N = 1 to 4). DIR is made when it does not exist (its parent\n"
           "must).\n");
    return 0;
  }
  // an option it does not know is no directory name: a directory named so
  // is given as ./-name
  if (argc != 2 || !argv[1][0] || argv[1][0] == '-') {
    fprintf(stderr, "usage: tolvane-snapshot DIR\n");
    return 2;
  }
  const char *dir = argv[1];
  // a directory that is not there yet is made, as the captures' home;
  // one whose parent is missing is a typing error, reported
  if (mkdir(dir, 0777) != 0 && errno != EEXIST) {
    fprintf(stderr, "tolvane-snapshot: %s: %s\n", dir, strerror(errno));
    return 2;
  }
  struct stat st;
  if (stat(dir, &st) != 0) {
    fprintf(stderr, "tolvane-snapshot: %s: %s\n", dir, strerror(errno));
    return 2;
  }
  if (!S_ISDIR(st.st_mode)) {
    fprintf(stderr, "tolvane-snapshot: %s: not a directory\n", dir);
    return 2;
  }
  if (access(dir, W_OK | X_OK) != 0) {
    fprintf(stderr, "tolvane-snapshot: %s: not writable\n", dir);
    return 2;
  }
  // Without any display the pages are drawn off the screen; so they are
  // when the display named cannot be opened (a stale DISPLAY in a remote
  // shell, a Wayland display without the toolkit's Wayland support), after
  // the toolkit's warning that says so.
  if (!getenv("QT_QPA_PLATFORM")) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      // a desktop's platform theme has no display to work with here, and
      // one (gtk3) ends the process when it finds none
      unsetenv("QT_QPA_PLATFORMTHEME");
    } else if (getenv("WAYLAND_DISPLAY"))
      setenv("QT_QPA_PLATFORM", "wayland;xcb;offscreen", 1);
    else
      setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
  }

  int result = 1;
  ArmSnapshot(dir, &result);
  char *programArgs[] = {argv[0], nullptr};
  int rc = TolvaneProgramMain(1, programArgs);
  if (result != 0) {
    if (result == 1)
      fprintf(stderr, "tolvane-snapshot: the program ended before its window was shown\n");
    return result;
  }
  return rc;
}
