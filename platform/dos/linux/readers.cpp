// Reading the small text files of proc, sys and etc.
#include "readers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dos::lx {

bool ReadSmallFile(const std::string &path, std::string &out, size_t max, const char *stopAt) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  // Cleared only once the file is open, so a failed open leaves the caller's text as it was.
  out.clear();
  const size_t cchStop = stopAt ? strlen(stopAt) : 0;
  char buf[4096];
  while (out.size() < max) {
    // The last read is trimmed so that out never exceeds max. Reaching max still counts as
    // success; LoadMounts tells a cut table by its size.
    size_t want = max - out.size() < sizeof buf ? max - out.size() : sizeof buf;
    ssize_t n = read(fd, buf, want);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      // close may overwrite errno, and callers are promised the read's own error.
      int e = errno;
      close(fd);
      errno = e;
      return false;
    }
    if (n == 0)
      break;
    // Steps back far enough to find a stop text split between two reads: with 4096 bytes held and
    // a stop text of 5, the search starts at 4092.
    size_t from = out.size() >= cchStop ? out.size() - cchStop + 1 : 0;
    out.append(buf, static_cast<size_t>(n));
    if (cchStop && out.find(stopAt, from) != std::string::npos)
      break;
  }
  close(fd);
  return true;
}

bool ReadFirstLine(const std::string &path, std::string &out) {
  std::string all;
  if (!ReadSmallFile(path, all, 4096))
    return false;
  size_t nl = all.find('\n');
  out = all.substr(0, nl);
  while (!out.empty() && (out.back() == '\r' || out.back() == ' ' || out.back() == '\t'))
    out.pop_back();
  return true;
}

bool ReadNumberFile(const std::string &path, uint64_t &value) {
  std::string line;
  if (!ReadFirstLine(path, line) || line.empty())
    return false;
  char *end = nullptr;
  // strtoull reports overflow only through errno, so an old value must be cleared first. It also
  // accepts a minus sign and wraps the number, hence the check of line[0].
  errno = 0;
  unsigned long long v = strtoull(line.c_str(), &end, 10);
  if (errno != 0 || end == line.c_str() || line[0] == '-')
    return false;
  value = v;
  return true;
}

} // namespace dos::lx
