/* mapwatch: times a program from launch to its first mapped top-level
 * window and reads its peak resident memory.
 *
 *   mapwatch [--settle MS] [--timeout S] -- CMD ARGS...
 *
 * It watches the root window of $DISPLAY for MapNotify, takes a monotonic
 * timestamp, starts CMD, and waits for the first top-level window (a child
 * of the root that is not override-redirect, and whose _NET_WM_PID, if it
 * has one, is the child's) to be mapped. After the settle time it reads
 * VmHWM of the child from /proc, ends the child and prints one line:
 *
 *   map_ms=123.4 hwm_kb=45678
 *
 * CMD must be the program itself (or exec it): a window that says it
 * belongs to another process is not the one waited for.
 *
 * Exit status: 0 on success, 1 when the window did not appear in time, the
 * child ended before mapping or could not be ended, 2 on a usage or set-up
 * error.
 */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1.0e6;
}

static void Usage(void) {
  fprintf(stderr, "usage: mapwatch [--settle MS] [--timeout S] -- CMD ARGS...\n");
  exit(2);
}

/* Reads "VmHWM:     45678 kB" from /proc/PID/status; -1 if absent. */
static long ReadHwmKb(pid_t pid) {
  char path[64];
  char line[256];
  long kb = -1;
  FILE *f;

  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  f = fopen(path, "r");
  if (!f)
    return -1;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "VmHWM:", 6) == 0) {
      kb = strtol(line + 6, NULL, 10);
      break;
    }
  }
  fclose(f);
  return kb;
}

/* The window's _NET_WM_PID, or 0 when it has none (yet). */
static long WindowPid(Display *dpy, Window win, Atom atomPid) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  long pid = 0;

  if (XGetWindowProperty(dpy, win, atomPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 1)
      pid = (long)*(unsigned long *)data;
    XFree(data);
  }
  return pid;
}

static int IgnoreXError(Display *dpy, XErrorEvent *ev) {
  (void)dpy;
  (void)ev; /* a window that vanished between MapNotify and the query */
  return 0;
}

/* SIGTERM, then SIGKILL when the child has not ended within boundMs. A
 * child blocked in an uninterruptible wait (a file-system request that its
 * server never answers) cannot be reaped at all; it is left behind then
 * rather than waited for without end. Returns 0 once the child is reaped. */
static int EndChild(pid_t pid, int boundMs) {
  int status;
  int sig;
  double deadline;

  for (sig = 0; sig <= 2; sig++) {
    if (sig == 1)
      kill(pid, SIGTERM);
    else if (sig == 2)
      kill(pid, SIGKILL);
    deadline = NowMs() + (sig == 0 ? 0 : boundMs);
    do {
      if (waitpid(pid, &status, WNOHANG) == pid)
        return 0;
      usleep(5000);
    } while (NowMs() < deadline);
  }
  fprintf(stderr, "mapwatch: process %d does not end (uninterruptible wait); left behind\n",
          (int)pid);
  return -1;
}

int main(int argc, char **argv) {
  long settleMs = 300;
  long timeoutS = 20;
  int argi = 1;
  int execPipe[2];
  Display *dpy;
  Window root;
  Atom atomPid;
  pid_t pid;
  double t0, tMap = -1.0, deadline;
  int err;
  long hwm;

  while (argi < argc && strcmp(argv[argi], "--") != 0) {
    if (strcmp(argv[argi], "--settle") == 0 && argi + 1 < argc)
      settleMs = strtol(argv[argi + 1], NULL, 10), argi += 2;
    else if (strcmp(argv[argi], "--timeout") == 0 && argi + 1 < argc)
      timeoutS = strtol(argv[argi + 1], NULL, 10), argi += 2;
    else
      Usage();
  }
  if (argi >= argc - 1 || settleMs < 0 || timeoutS <= 0)
    Usage();
  argi++; /* past "--" */

  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "mapwatch: cannot open display \"%s\"\n",
            getenv("DISPLAY") ? getenv("DISPLAY") : "");
    return 2;
  }
  XSetErrorHandler(IgnoreXError);
  root = DefaultRootWindow(dpy);
  atomPid = XInternAtom(dpy, "_NET_WM_PID", False);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  /* The pipe closes on a successful exec; a failed one writes errno. */
  if (pipe2(execPipe, O_CLOEXEC) != 0) {
    perror("mapwatch: pipe");
    return 2;
  }
  t0 = NowMs();
  pid = fork();
  if (pid < 0) {
    perror("mapwatch: fork");
    return 2;
  }
  if (pid == 0) {
    close(execPipe[0]);
    close(ConnectionNumber(dpy));
    dup2(2, 1); /* the result line is ours alone */
    execvp(argv[argi], argv + argi);
    err = errno;
    if (write(execPipe[1], &err, sizeof err) < 0) {
    }
    _exit(127);
  }
  close(execPipe[1]);
  if (read(execPipe[0], &err, sizeof err) == (ssize_t)sizeof err) {
    fprintf(stderr, "mapwatch: cannot run %s: %s\n", argv[argi], strerror(err));
    waitpid(pid, NULL, 0);
    XCloseDisplay(dpy);
    return 2;
  }
  close(execPipe[0]);

  deadline = t0 + timeoutS * 1000.0;
  while (tMap < 0.0) {
    struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    int status;
    double left = deadline - NowMs();

    if (left <= 0.0) {
      fprintf(stderr, "mapwatch: no window mapped within %ld s\n", timeoutS);
      EndChild(pid, 2000);
      XCloseDisplay(dpy);
      return 1;
    }
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fprintf(stderr, "mapwatch: %s ended (status %d) before mapping a window\n", argv[argi],
              status);
      XCloseDisplay(dpy);
      return 1;
    }
    if (!XPending(dpy)) {
      /* Wake now and then to notice a child that ended. */
      poll(&pfd, 1, left < 50.0 ? (int)left + 1 : 50);
      continue;
    }
    while (XPending(dpy) && tMap < 0.0) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      if (ev.type == MapNotify && ev.xmap.event == root && !ev.xmap.override_redirect) {
        double t = NowMs();
        long owner = WindowPid(dpy, ev.xmap.window, atomPid);
        if (owner == 0 || owner == (long)pid)
          tMap = t;
      }
    }
  }

  /* Let start-up finish whatever follows the first map, draining events. */
  deadline = NowMs() + settleMs;
  for (;;) {
    struct pollfd pfd = {ConnectionNumber(dpy), POLLIN, 0};
    double left = deadline - NowMs();
    if (left <= 0.0)
      break;
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
    }
    poll(&pfd, 1, (int)left + 1);
  }

  hwm = ReadHwmKb(pid);
  if (EndChild(pid, 2000) != 0)
    hwm = -2;
  XCloseDisplay(dpy);
  if (hwm == -1) {
    fprintf(stderr, "mapwatch: %s ended during the settle time\n", argv[argi]);
    return 1;
  }
  if (hwm < 0)
    return 1;
  printf("map_ms=%.1f hwm_kb=%ld\n", tMap - t0, hwm);
  return 0;
}
