// statvfs of file systems that may wait for the network.
//
// A stopped or unreachable server can keep the call asleep for minutes, in
// a sleep that not even SIGKILL ends. So the call runs in a child process
// that does nothing but the system call (and for a FUSE file system that
// shuts the caller out, a stat) and writes the result into a
// pipe; the host waits for the pipe with a time-out and abandons a child
// that did not answer. All queries of one host share one second of
// waiting. The program's own process never blocks and stays one thread.
#include "slowquery.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

// The time all network drives together may take, starting the helpers
// included: under a second, so that a window waiting for stuck drives
// still appears within a second of its usual time.
const int64_t kBudgetNs = 950000000;

// statfs's f_type of a FUSE file system
const long kFuseSuperMagic = 0x65735546;

// The child calls statfs, a bare system call (statvfs may read the
// mount table in some C libraries, which a child of a threaded process
// must not).
struct HelperAnswer {
  int err; // errno of the child's statfs, 0 on success
  struct statfs sf;
};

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

NetStatvfs::NetStatvfs() : budgetLeftNs_(kBudgetNs) {}

NetStatvfs::~NetStatvfs() {
  // Children still asleep are left to finish on their own; the ones that
  // finished are reaped. A child that outlives us is reparented.
  for (pid_t pid : children_)
    kill(pid, SIGKILL);
  ReapFinished();
}

void NetStatvfs::ReapFinished() {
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

APIRET NetStatvfs::Query(const std::string &path, struct statvfs &out, bool *pfAnswered) {
  if (pfAnswered)
    *pfAnswered = false;
  ReapFinished();
  if (std::find(unanswered_.begin(), unanswered_.end(), path) != unanswered_.end())
    return ERROR_NOT_READY;
  if (budgetLeftNs_ <= 0) {
    unanswered_.push_back(path);
    return ERROR_NOT_READY;
  }

  // Everything from here on, the helper's start too, is paid from the budget.
  const int64_t deadline = MonotonicNs() + budgetLeftNs_;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return ApiretFromErrno(errno);
  const char *cpath = path.c_str();
  pid_t pid = fork();
  if (pid < 0) {
    int e = errno;
    close(fds[0]);
    close(fds[1]);
    return ApiretFromErrno(e);
  }
  if (pid == 0) {
    // The child: only async-signal-safe calls, then _exit.
    HelperAnswer a;
    memset(&a, 0, sizeof a);
    a.err = statfs(cpath, &a.sf) == 0 ? 0 : errno;
    // A FUSE file system mounted by another user without allow_other
    // answers statfs with nothing but its type, and refuses stat: that
    // refusal is the answer. Other answers cost the server no second
    // request.
    struct stat st;
    if (a.err == 0 && a.sf.f_type == kFuseSuperMagic && a.sf.f_bsize == 0 && a.sf.f_blocks == 0 &&
        stat(cpath, &st) != 0)
      a.err = errno;
    ssize_t ignored = write(fds[1], &a, sizeof a);
    (void)ignored;
    _exit(0);
  }
  close(fds[1]);
  children_.push_back(pid);

  HelperAnswer a;
  size_t got = 0;
  bool timedOut = false;
  while (got < sizeof a) {
    budgetLeftNs_ = std::max<int64_t>(0, deadline - MonotonicNs());
    int waitMs = static_cast<int>((budgetLeftNs_ + 999999) / 1000000);
    pollfd p{fds[0], POLLIN, 0};
    int r = waitMs > 0 ? poll(&p, 1, waitMs) : 0;
    budgetLeftNs_ = std::max<int64_t>(0, deadline - MonotonicNs());
    if (r < 0 && errno == EINTR)
      continue;
    if (r <= 0) {
      timedOut = true;
      break;
    }
    ssize_t n = read(fds[0], reinterpret_cast<char *>(&a) + got, sizeof a - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break; // the child died without an answer
    got += static_cast<size_t>(n);
    if (got < sizeof a && budgetLeftNs_ <= 0) {
      timedOut = true;
      break;
    }
  }
  close(fds[0]);
  if (timedOut) {
    // It may be asleep for good; it is not waited for, and the file
    // system is not asked again.
    kill(pid, SIGKILL);
    unanswered_.push_back(path);
    ReapFinished();
    return ERROR_NOT_READY;
  }
  // It has answered, or closed its end by dying: either way it does nothing
  // but end now. It is waited for, so that no zombie is left when no query
  // follows; but within the budget only, as even its end may wait (it
  // closes the descriptors it was born with, and one of a file on a stopped
  // FUSE file system waits for that file system's process).
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      children_.erase(std::remove(children_.begin(), children_.end(), pid), children_.end());
      break;
    }
    budgetLeftNs_ = std::max<int64_t>(0, deadline - MonotonicNs());
    if (budgetLeftNs_ <= 0)
      break; // left to ReapFinished
    timespec pause{0, 100000};
    nanosleep(&pause, nullptr);
  }
  ReapFinished();
  if (got < sizeof a)
    return ERROR_NOT_READY;
  if (pfAnswered)
    *pfAnswered = true;
  if (a.err != 0)
    return ApiretFromErrno(a.err);
  ToStatvfs(a.sf, out);
  return NO_ERROR;
}

} // namespace dos::lx
