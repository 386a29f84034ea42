// The session: WinInitialize opens the display through the toolkit and
// WinTerminate closes it.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "accel.h"
#include "accessbook.h"
#include "controls.h"
#include "frame.h"
#include "notebook.h"
#include "queue.h"
#include "resources.h"

namespace {

// Counts how deep the toolkit is in delivering events (PmEventDepth).
class PmApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject *o, QEvent *e) override {
    ++PmEventDepth();
    bool r = QApplication::notify(o, e);
    --PmEventDepth();
    return r;
  }
};

QApplication *g_app = nullptr;
// The toolkit takes the program's name (the window class the window
// system is told, for one) from its first argument: the process's own.
int g_argc = 1;
char *g_argv[] = {program_invocation_name, nullptr};

// Loads the font configuration and makes it the current one, as FcInit
// does, but without also reading the descriptions of the configuration
// snippets that are not in use (fontconfig keeps them only for listing
// them). Where the configuration needs FcInit's fallbacks (it does not load,
// or names no cache directory) FcInit does it all.
void LoadFontConfiguration() {
  FcConfig *config = FcConfigCreate();
  if (config && FcConfigParseAndLoad(config, nullptr, FcTrue)) {
    FcStrList *dirs = FcConfigGetCacheDirs(config);
    bool fCacheDir = dirs && FcStrListNext(dirs);
    if (dirs)
      FcStrListDone(dirs);
    if (fCacheDir && FcConfigBuildFonts(config) && FcConfigSetCurrent(config)) {
      // The current configuration holds a reference of its own (fontconfig
      // 2.14.1 and later do that); with an older library it keeps the one
      // FcConfigCreate gave.
      if (FcGetVersion() >= 21401)
        FcConfigDestroy(config);
      return;
    }
  }
  if (config)
    FcConfigDestroy(config);
  FcInit();
}

// Takes one processor out of the calling thread's set, unless it is the
// only one the thread may use.
void KeepOffProcessor(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof set, &set) != 0)
    return;
  if (!CPU_ISSET(cpu, &set) || CPU_COUNT(&set) < 2)
    return;
  CPU_CLR(cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// While the toolkit opens the display, its fatal "no platform plugin could
// be initialized" (and the abort after it) becomes one line that names the
// display that failed, and the program ends with status 1, as it
// does when no display is named at all. The toolkit's own warnings, which
// say why, are kept. The font thread may still be running: _exit leaves it.
QtMessageHandler g_pfnQtMessages = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext &ctx, const QString &msg) {
  if (type != QtFatalMsg) {
    if (g_pfnQtMessages)
      g_pfnQtMessages(type, ctx, msg);
    return;
  }
  const char *platform = getenv("QT_QPA_PLATFORM");
  const char *display = getenv("DISPLAY");
  const char *name = platform && *platform ? platform
                     : display && *display ? display
                                           : getenv("WAYLAND_DISPLAY");
  fprintf(stderr, "%s: the %s \"%s\" cannot be opened\n", program_invocation_short_name,
          platform && *platform ? "window system" : "display", name ? name : "");
  fflush(stderr);
  _exit(1);
}

// Whether the session has a message bus that can be reached without
// starting anything: an address none of whose transports starts a program
// (autolaunch: starts a bus launcher, unixexec: runs one), or, without an
// address, the socket in the session's runtime directory, where the bus
// library looks before it falls back to starting a launcher.
bool SessionBusThere() {
  const char *addr = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (addr && *addr) {
    std::string all = addr;
    for (size_t at = 0; at <= all.size();) {
      size_t end = all.find(';', at);
      if (end == std::string::npos)
        end = all.size();
      std::string one = all.substr(at, end - at);
      if (one.rfind("autolaunch:", 0) == 0 || one.rfind("unixexec:", 0) == 0)
        return false;
      at = end + 1;
    }
    return true;
  }
  const char *runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime)
    return false;
  struct stat st;
  std::string bus = std::string(runtime) + "/bus";
  return lstat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

} // namespace

// Started with standard input, output or error closed, the next file or
// socket opened would take that number: the display's connection on 2
// would get the toolkit's warnings written into it, and the display would
// never answer again. Each closed one is held by /dev/null instead.
static void HoldStandardDescriptors() {
  // in this order the lowest free number, which open takes, is fd itself
  for (int fd = 0; fd < 3; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

// The classes of the platform's own controls, and the queue.
static void StartSession() {
  PmRegisterFrameClass();
  PmRegisterControlClasses();
  PmRegisterNotebookClass();
  PmQueueStart();
  PmSetAppReady(TRUE);
}

HAB WinInitialize(ULONG flOptions) {
  HoldStandardDescriptors();
  if (PmAppReady())
    return (HAB)1;
  if (flOptions & WI_NODISPLAY) {
    // no toolkit at all: no display, no fonts, no plug-ins
    PmSetHeadless(TRUE);
    StartSession();
    return (HAB)1;
  }
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY") && !getenv("QT_QPA_PLATFORM")) {
    fprintf(stderr, "%s: no display to open the window on; set DISPLAY or WAYLAND_DISPLAY\n",
            program_invocation_short_name);
    exit(1);
  }
  // The toolkit's accessibility bridge asks the session's message bus
  // whether assistive technologies are on (org.a11y.Status IsEnabled, or
  // QT_LINUX_ACCESSIBILITY_ALWAYS_ON set) and then joins their bus. Without
  // a session bus the bus library would start a launcher for one: the
  // bridge is then given an address of no known transport, which keeps it
  // from opening any connection.
  if (!getenv("AT_SPI_BUS_ADDRESS") && !SessionBusThere())
    setenv("AT_SPI_BUS_ADDRESS", "none:", 1);
  // GTK's bridge, loaded with a GTK platform theme, would show the same
  // program a second time, with no windows.
  setenv("NO_AT_BRIDGE", "1", 0);
  // Reading the font configuration (scores of files on a desktop system)
  // takes about as long as connecting to the display, and the toolkit needs
  // it as soon as the first dialog is measured. The configuration is read on
  // a second thread while the display is opened; it is finished before the
  // toolkit touches a font, so the toolkit finds it ready instead of reading
  // it a second time. Once a process has a configuration it keeps it: fonts
  // in use refer to it.
  // A second thread takes address space of its own: its stack, and at its
  // first allocation an arena of the C library's allocator (64 MB
  // reserved). Under a limit on the address space that can be more than
  // the program has to spare, and the font library does not survive an
  // allocation that fails; the toolkit then reads the configuration itself.
  static bool s_fFontSetupTried = false;
  rlimit rlAs{};
  if (getrlimit(RLIMIT_AS, &rlAs) == 0 && rlAs.rlim_cur != RLIM_INFINITY)
    s_fFontSetupTried = true;
  std::thread fontSetup;
  if (!s_fFontSetupTried) {
    s_fFontSetupTried = true;
    try {
      // The thread keeps off the processor the program runs on, where it
      // would delay the program's own start.
      int cpuProgram = sched_getcpu();
      fontSetup = std::thread([cpuProgram] {
        KeepOffProcessor(cpuProgram);
        LoadFontConfiguration();
      });
    } catch (const std::system_error &) {
      // No thread: the toolkit reads the configuration itself when needed.
    }
  }
  g_pfnQtMessages = qInstallMessageHandler(StartupMessage);
  g_app = new PmApplication(g_argc, g_argv);
  qInstallMessageHandler(g_pfnQtMessages);
  if (fontSetup.joinable())
    fontSetup.join();
  // The toolkit has set the user's locale for everything. The program's
  // numbers are formatted by the C library as in any country ("%7.2Lf" of
  // 1.5 is "   1.50", beside texts such as "6.018"), so its numeric part
  // stays the C locale's.
  setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  PmInstallAccessibility();
  StartSession();
  return (HAB)1;
}

BOOL WinTerminate(HAB hab) {
  if (!PmAppReady() || hab != (HAB)1)
    return FALSE;
  std::vector<HWND> tops;
  for (PMWND *pw : PmAllWindows())
    if (PmIsTopLevel(pw))
      tops.push_back(pw->hwnd);
  for (HWND hwnd : tops)
    WinDestroyWindow(hwnd);
  PmQueueClear();
  PmDropIconCache();
  PmAccelSessionEnd();
  if (g_app)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  PmSetAppReady(FALSE);
  PmSetHeadless(FALSE);
  delete g_app;
  g_app = nullptr;
  return TRUE;
}

BOOL WinSetDesktopFileName(HAB hab, PCSZ pszName) {
  if (!PmAppReady() || hab != (HAB)1 || !pszName)
    return FALSE;
  if (g_app)
    QGuiApplication::setDesktopFileName(QString::fromUtf8(pszName));
  return TRUE;
}
