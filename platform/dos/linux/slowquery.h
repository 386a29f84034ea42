// statvfs of file systems that may not answer (a network file system
// whose server is gone, a FUSE file system whose process is stopped),
// each in a short-lived helper process of its own that the host can
// abandon.
#pragma once

#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "dos/doscalls.h"

namespace dos::lx {

// The helpers of one host all start at once and share one deadline, set
// when the first of them starts: a file system that answers before it
// always has its answer, however many others never do. An answer, a
// failure the helper told, and a time-out are each kept: no file system is
// asked twice.
class SlowStatvfs {
public:
  SlowStatvfs() = default;
  ~SlowStatvfs();
  SlowStatvfs(const SlowStatvfs &) = delete;
  SlowStatvfs &operator=(const SlowStatvfs &) = delete;

  // The devices (st_dev) of the file systems that may not answer: a
  // helper's copy of a descriptor of a file there may wait when it is
  // closed, so it keeps those until it has answered.
  void SetSlowDevices(std::vector<dev_t> devices) { slowDevices_ = std::move(devices); }

  // Starts a helper for each path not asked yet. The first call sets the
  // deadline.
  void Start(const std::vector<std::string> &paths);

  // The answer for path (started now if it was not), waiting for it until
  // the deadline at most and taking in the other helpers' answers
  // meanwhile.
  APIRET Query(const std::string &path, struct statvfs &out);

  // What a helper hands back: statfs, a bare system call (statvfs may read
  // the mount table in some C libraries, which a child of a threaded
  // process must not).
  struct Answer {
    int err; // errno of the helper's statfs, 0 on success
    struct statfs sf;
  };

private:
  struct Helper {
    std::string path;
    enum State { kPending, kAnswered, kNoAnswer } state = kPending;
    pid_t pid = -1;
    int fd = -1;    // the read end of its pipe
    size_t got = 0; // bytes of the answer read so far
    Answer answer{};
    APIRET rc = ERROR_NOT_READY;
    struct statvfs sv {};
  };

  // Waits for the helpers that have ended.
  void ReapFinished();
  Helper *Find(const std::string &path);
  void Launch(Helper &h);
  // Takes in what h's pipe has for us.
  void Collect(Helper &h);
  void Finish(Helper &h, Helper::State state);
  // Waits, until the deadline at most, for any pending helper.
  void WaitOnce();

  std::vector<dev_t> slowDevices_;
  bool started_ = false;
  int64_t deadlineNs_ = 0;
  std::deque<Helper> helpers_; // stable addresses as it grows
  std::vector<pid_t> children_;
};

} // namespace dos::lx
