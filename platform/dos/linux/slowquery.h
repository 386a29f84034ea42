// statvfs of file systems that may not answer (a network file system
// whose server is gone, a FUSE file system whose process is stopped),
// each in a short-lived helper process that the host can abandon.
#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dos/doscalls.h"

namespace dos::lx {

// All queries of one host share one second of waiting; a file system that
// did not answer in time is not asked again.
class NetStatvfs {
public:
  NetStatvfs();
  ~NetStatvfs();
  NetStatvfs(const NetStatvfs &) = delete;
  NetStatvfs &operator=(const NetStatvfs &) = delete;

  // *pfAnswered: the helper gave an answer, a failure included (not a
  // time-out, nor a failure to start it).
  APIRET Query(const std::string &path, struct statvfs &out, bool *pfAnswered = nullptr);
  void ReapFinished();

private:
  int64_t budgetLeftNs_;
  std::vector<pid_t> children_;
  std::vector<std::string> unanswered_;
};

} // namespace dos::lx
