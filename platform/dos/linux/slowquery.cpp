// statvfs of file systems that may wait for the network.
//
// A stopped or unreachable server can keep the call asleep for minutes.
// So the call runs in a helper process that does nothing but the system
// call (and for a FUSE file system that shuts the caller out, a stat) and
// writes the result into a pipe; the host waits for the answers with one
// deadline for all and abandons the helpers that did not answer by then.
// The program's own process never blocks and stays one thread.
//
// A helper keeps nothing of the program's: it puts /dev/null on its
// standard descriptors and closes every other one but its pipe before it
// asks. One that is stuck in the kernel would otherwise keep the
// program's window on the screen after the program has gone (the display
// connection), and a pipe the program writes to open. Only its copies of
// files on file systems that may not answer wait until it has answered:
// closing one flushes it, which on a stopped FUSE file system waits for
// that file system's process.
#include "slowquery.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "clock.h"
#include "errors.h"

namespace dos::lx {

namespace {

// The time all slow drives together may take, starting the helpers
// included: under a second, so that a window waiting for stuck drives
// still appears within a second of its usual time.
const int64_t kBudgetNs = 950000000;

// statfs's f_type of a FUSE file system
const long kFuseSuperMagic = 0x65735546;

// What a helper is handed, in its own copy of the program's memory.
struct HelperArgs {
  const char *path;
  pid_t parent;
  int pipeFd;
  const dev_t *slow; // devices whose files wait to be closed
  size_t slowCount;
  int maxFd; // where the descriptors cannot be listed
};

// ---- the helper: async-signal-safe calls only from here on, as the
// program may have other threads whose locks the child copied as they
// were ----------------------------------------------------------------------

// Whether fd is a file on a file system that may not answer. Its device is
// what the kernel has cached: AT_STATX_DONT_SYNC asks no server.
bool OnSlowFileSystem(const HelperArgs &args, int fd) {
  struct statx stx;
  if (syscall(SYS_statx, fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0u, &stx) != 0)
    return false;
  dev_t dev = makedev(stx.stx_dev_major, stx.stx_dev_minor);
  for (size_t i = 0; i < args.slowCount; ++i)
    if (args.slow[i] == dev)
      return true;
  return false;
}

void DropDescriptor(const HelperArgs &args, int fd, int keep) {
  if (fd > 2 && fd != keep && !OnSlowFileSystem(args, fd))
    close(fd);
}

// Closes every descriptor from 3 on but keep and the slow ones: those that
// /proc/self/fd lists, or every number up to maxFd without it.
void DropDescriptors(const HelperArgs &args, int keep) {
  int dir = static_cast<int>(syscall(SYS_open, "/proc/self/fd", O_RDONLY | O_DIRECTORY, 0));
  if (dir < 0) {
    for (int fd = 3; fd <= args.maxFd; ++fd)
      DropDescriptor(args, fd, keep);
    return;
  }
  alignas(8) char buf[4096];
  for (;;) {
    long n = syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (n <= 0)
      break;
    for (long at = 0; at < n;) {
      struct Entry {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const Entry *e = reinterpret_cast<const Entry *>(buf + at);
      at += e->reclen;
      int fd = 0;
      const char *c = e->name;
      if (*c < '0' || *c > '9')
        continue;
      for (; *c >= '0' && *c <= '9'; ++c)
        fd = fd * 10 + (*c - '0');
      if (fd != dir)
        DropDescriptor(args, fd, keep);
    }
  }
  close(dir);
}

[[noreturn]] void RunHelper(const HelperArgs &args) {
  int out = args.pipeFd;
  if (out <= 2) {
    out = fcntl(out, F_DUPFD, 3);
    if (out < 0)
      _exit(1);
  }
  int devNull = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd == devNull || OnSlowFileSystem(args, fd))
      continue;
    if (devNull < 0)
      close(fd);
    else
      dup2(devNull, fd);
  }
  DropDescriptors(args, out);
  // A helper that still waits is of no use once the program has gone.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != args.parent)
    _exit(0);

  SlowStatvfs::Answer a;
  memset(&a, 0, sizeof a);
  a.err = statfs(args.path, &a.sf) == 0 ? 0 : errno;
  // A FUSE file system mounted by another user without allow_other
  // answers statfs with nothing but its type, and refuses stat: that
  // refusal is the answer. Other answers cost the server no second
  // request.
  struct stat st;
  if (a.err == 0 && a.sf.f_type == kFuseSuperMagic && a.sf.f_bsize == 0 && a.sf.f_blocks == 0 &&
      stat(args.path, &st) != 0)
    a.err = errno;
  ssize_t ignored = write(out, &a, sizeof a);
  (void)ignored;
  _exit(0);
}

// ---- the program's side ------------------------------------------------------

void ToStatvfs(const struct statfs &f, struct statvfs &v) {
  memset(&v, 0, sizeof v);
  v.f_bsize = static_cast<unsigned long>(f.f_bsize);
  v.f_frsize = static_cast<unsigned long>(f.f_frsize ? f.f_frsize : f.f_bsize);
  v.f_blocks = f.f_blocks;
  v.f_bfree = f.f_bfree;
  v.f_bavail = f.f_bavail;
  v.f_files = f.f_files;
  v.f_ffree = f.f_ffree;
  v.f_favail = f.f_ffree;
  uint32_t id[2];
  memcpy(id, &f.f_fsid, sizeof id);
  uint64_t fsid = id[0] | (static_cast<uint64_t>(id[1]) << 32);
  v.f_fsid = static_cast<unsigned long>(fsid); // as the C library's statvfs gives it
  v.f_namemax = static_cast<unsigned long>(f.f_namelen);
}

} // namespace

SlowStatvfs::~SlowStatvfs() {
  // Helpers still asleep are told to end and left to it; the ones that
  // ended are reaped. One that outlives us is reparented.
  for (Helper &h : helpers_)
    if (h.state == Helper::kPending)
      Finish(h, Helper::kNoAnswer);
  for (pid_t pid : children_)
    kill(pid, SIGKILL);
  ReapFinished();
}

void SlowStatvfs::ReapFinished() {
  auto it = children_.begin();
  while (it != children_.end()) {
    int status = 0;
    pid_t r = waitpid(*it, &status, WNOHANG);
    if (r == *it || (r < 0 && errno == ECHILD))
      it = children_.erase(it);
    else
      ++it;
  }
}

SlowStatvfs::Helper *SlowStatvfs::Find(const std::string &path) {
  for (Helper &h : helpers_)
    if (h.path == path)
      return &h;
  return nullptr;
}

void SlowStatvfs::Start(const std::vector<std::string> &paths) {
  if (!started_) {
    started_ = true;
    deadlineNs_ = MonotonicNs() + kBudgetNs;
  }
  for (const std::string &path : paths) {
    if (Find(path))
      continue;
    Helper &h = helpers_.emplace_back();
    h.path = path;
    // one asked after the time is up gets no answer either
    if (MonotonicNs() >= deadlineNs_)
      h.state = Helper::kNoAnswer;
    else
      Launch(h);
  }
}

void SlowStatvfs::Launch(Helper &h) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    h.rc = ApiretFromErrno(errno);
    h.state = Helper::kNoAnswer;
    return;
  }
  long openMax = sysconf(_SC_OPEN_MAX);
  HelperArgs args{h.path.c_str(),
                  getpid(),
                  fds[1],
                  slowDevices_.data(),
                  slowDevices_.size(),
                  static_cast<int>(openMax < 3 || openMax > 65536 ? 65536 : openMax)};
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    h.rc = ApiretFromErrno(e);
    h.state = Helper::kNoAnswer;
    return;
  }
  if (pid == 0)
    RunHelper(args);
  close(fds[1]);
  h.pid = pid;
  h.fd = fds[0];
  children_.push_back(pid);
}

void SlowStatvfs::Finish(Helper &h, Helper::State state) {
  if (state == Helper::kAnswered) {
    h.rc = ApiretFromErrno(h.answer.err);
    if (h.answer.err == 0)
      ToStatvfs(h.answer.sf, h.sv);
  } else {
    h.rc = ERROR_NOT_READY;
    // It may be asleep for good: told to end, and not waited for.
    kill(h.pid, SIGKILL);
  }
  h.state = state;
  close(h.fd);
  h.fd = -1;
  // One that answered does nothing but end now. It is waited for, so that
  // no zombie is left when no query follows; but until the deadline only,
  // as even its end may wait (on its copies of slow files). Then it is
  // left to ReapFinished.
  while (state == Helper::kAnswered) {
    int status = 0;
    pid_t r = waitpid(h.pid, &status, WNOHANG);
    if (r == h.pid || (r < 0 && errno == ECHILD)) {
      children_.erase(std::remove(children_.begin(), children_.end(), h.pid), children_.end());
      break;
    }
    if (MonotonicNs() >= deadlineNs_)
      break;
    timespec pause{0, 100000};
    nanosleep(&pause, nullptr);
  }
  ReapFinished();
}

void SlowStatvfs::Collect(Helper &h) {
  for (;;) {
    ssize_t n = read(h.fd, reinterpret_cast<char *>(&h.answer) + h.got, sizeof h.answer - h.got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return; // nothing more yet
    if (n == 0) {
      Finish(h, Helper::kNoAnswer); // it died without an answer
      return;
    }
    h.got += static_cast<size_t>(n);
    if (h.got == sizeof h.answer) {
      Finish(h, Helper::kAnswered);
      return;
    }
  }
}

void SlowStatvfs::WaitOnce() {
  std::vector<pollfd> fds;
  std::vector<Helper *> of;
  for (Helper &h : helpers_) {
    if (h.state != Helper::kPending)
      continue;
    fds.push_back({h.fd, POLLIN, 0});
    of.push_back(&h);
  }
  int64_t left = deadlineNs_ - MonotonicNs();
  int r = 0;
  if (left > 0 && !fds.empty())
    r = poll(fds.data(), fds.size(), static_cast<int>((left + 999999) / 1000000));
  for (size_t i = 0; r > 0 && i < fds.size(); ++i)
    if (fds[i].revents != 0)
      Collect(*of[i]);
  if (MonotonicNs() >= deadlineNs_) {
    // Time is up for every helper that has not answered.
    for (Helper *h : of)
      if (h->state == Helper::kPending)
        Finish(*h, Helper::kNoAnswer);
  }
}

APIRET SlowStatvfs::Query(const std::string &path, struct statvfs &out) {
  ReapFinished();
  Helper *h = Find(path);
  if (!h) {
    Start({path});
    h = Find(path);
  }
  while (h->state == Helper::kPending)
    WaitOnce();
  if (h->state == Helper::kAnswered && h->rc == NO_ERROR)
    out = h->sv;
  return h->rc;
}

} // namespace dos::lx
