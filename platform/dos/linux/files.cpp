// The Linux host's files: "X:\DIR\NAME" on a drive's mount point, matched
// without regard to case, read-only; where the boot drive has no kernel or
// system level file, its virtual one.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "bootfiles.h"
#include "errors.h"

namespace dos::lx {

namespace {

// The components of a path between any of the separators seps, empty ones
// left out: "a/b//c" gives a, b and c.
std::vector<std::string> SplitPath(const std::string &path, const char *seps) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find_first_of(seps, i);
    if (j == std::string::npos)
      j = path.size();
    if (j > i)
      out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// The walk the kernel does for openat2 below, done by hand where openat2
// is missing (kernels before 5.6) or refused (a sandbox that answers
// unknown calls with EPERM): one component at a time, following no link
// the kernel would follow, a relative link resolved here and an absolute
// one refused, ".." never above dirfd, and no component on another file
// system.
int OpenBeneathByWalk(int dirfd, const std::string &rel, int flags) {
  struct stat root {};
  if (fstat(dirfd, &root) != 0)
    return -1;
  std::vector<std::string> parts = SplitPath(rel, "/");
  std::deque<std::string> todo(parts.begin(), parts.end());
  std::vector<int> chain; // the directories walked into, below dirfd
  auto here = [&] { return chain.empty() ? dirfd : chain.back(); };
  auto finish = [&](int fd, int err) {
    for (int d : chain)
      close(d);
    if (fd < 0)
      errno = err;
    return fd;
  };
  int links = 0;
  while (!todo.empty()) {
    std::string c = todo.front();
    todo.pop_front();
    if (c == ".")
      continue;
    if (c == "..") {
      if (chain.empty())
        return finish(-1, EXDEV);
      close(chain.back());
      chain.pop_back();
      continue;
    }
    struct stat st {};
    if (fstatat(here(), c.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return finish(-1, errno);
    if (st.st_dev != root.st_dev)
      return finish(-1, EXDEV);
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      ssize_t n = readlinkat(here(), c.c_str(), target, sizeof target - 1);
      if (n < 0)
        return finish(-1, errno);
      if (++links > 40)
        return finish(-1, ELOOP);
      target[n] = '\0';
      if (target[0] == '/')
        return finish(-1, EXDEV);
      std::vector<std::string> more = SplitPath(target, "/");
      todo.insert(todo.begin(), more.begin(), more.end());
      continue;
    }
    bool last = todo.empty();
    int fd =
        openat(here(), c.c_str(), (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return finish(-1, errno);
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || opened.st_dev != root.st_dev) {
      close(fd);
      return finish(-1, EXDEV);
    }
    if (last)
      return finish(fd, 0);
    chain.push_back(fd);
  }
  int fd = openat(here(), ".", flags | O_CLOEXEC);
  return finish(fd, errno);
}

// Opens rel beneath dirfd without leaving dirfd's file system: no
// climbing out through ".." or symlinks, no crossing into another mount
// (each mounted file system is a drive of its own).
int OpenBeneath(int dirfd, const std::string &rel, int flags) {
  open_how how{};
  how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_XDEV | RESOLVE_NO_MAGICLINKS;
  const char *p = rel.empty() ? "." : rel.c_str();
  long fd;
  do {
    fd = syscall(SYS_openat2, dirfd, p, &how, sizeof how);
  } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
  if (fd < 0 && (errno == ENOSYS || errno == EPERM))
    fd = OpenBeneathByWalk(dirfd, rel, flags);
  return static_cast<int>(fd);
}

// The entry of directory dirfd named like want: the exact name if there
// is one, else the first whose name differs from it in case only.
bool MatchEntry(int dirfd, const std::string &want, std::string &found) {
  int dup = fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0)
    return false;
  DIR *d = fdopendir(dup);
  if (!d) {
    close(dup);
    return false;
  }
  bool have = false;
  errno = 0;
  while (dirent *e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0)
      continue;
    if (strcmp(e->d_name, want.c_str()) == 0) {
      found = e->d_name;
      have = true;
      break;
    }
    if (!have && strcasecmp(e->d_name, want.c_str()) == 0) {
      found = e->d_name;
      have = true;
    }
  }
  closedir(d);
  if (!have)
    errno = ENOENT;
  return have;
}

bool EqualNoCase(const std::vector<std::string> &parts, std::initializer_list<const char *> want) {
  if (parts.size() != want.size())
    return false;
  size_t i = 0;
  for (const char *w : want)
    if (strcasecmp(parts[i++].c_str(), w) != 0)
      return false;
  return true;
}

} // namespace

FileTable::~FileTable() {
  for (OpenFile &f : files_)
    if (f.used && f.fd >= 0)
      close(f.fd);
}

OpenFile *FileTable::Find(HFILE handle) {
  if (handle == 0 || handle > files_.size())
    return nullptr;
  OpenFile &f = files_[handle - 1];
  return f.used ? &f : nullptr;
}

APIRET FileTable::Open(const LinuxRoots &roots, SysFacts &facts,
                       const std::vector<DriveRoot> &drives, const std::string &path,
                       HFILE &handle) {
  ULONG drive = 0;
  std::vector<std::string> parts;
  if (APIRET rc = ParseDosPath(path, drive, parts); rc != NO_ERROR)
    return rc;

  if (drive > drives.size() || !drives[drive - 1].present)
    return ERROR_INVALID_DRIVE;
  const DriveRoot &dr = drives[drive - 1];
  if (!dr.reachable)
    return ERROR_NOT_READY;

  size_t slot = 0;
  while (slot < files_.size() && files_[slot].used)
    ++slot;
  if (slot == files_.size() && files_.size() >= kMaxOpenFiles)
    return ERROR_TOO_MANY_OPEN_FILES;

  OpenFile f;
  f.used = true;
  int rootfd = open(dr.mountPoint.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (rootfd < 0)
    return ApiretFromErrno(errno);
  std::string rel;
  int err = 0;
  for (size_t k = 0; k < parts.size() && err == 0; ++k) {
    int dirfd = OpenBeneath(rootfd, rel, O_RDONLY | O_DIRECTORY);
    if (dirfd < 0) {
      err = errno == ENOENT ? ENOTDIR : errno;
      break;
    }
    std::string name;
    if (!MatchEntry(dirfd, parts[k], name))
      err = (errno == ENOENT && k + 1 < parts.size()) ? ENOTDIR : errno;
    close(dirfd);
    if (err == 0)
      rel += (rel.empty() ? "" : "/") + name;
  }
  if (err == 0) {
    // Look before opening: opening a device or a pipe may have effects of
    // its own. Directories and devices are not files to read.
    struct stat st {};
    int path = OpenBeneath(rootfd, rel, O_PATH);
    if (path < 0) {
      err = errno;
    } else {
      if (fstat(path, &st) != 0 || !S_ISREG(st.st_mode))
        err = EISDIR;
      close(path);
    }
    if (err == 0) {
      int fd = OpenBeneath(rootfd, rel, O_RDONLY | O_NOCTTY | O_NONBLOCK);
      if (fd < 0) {
        err = errno;
      } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        err = EISDIR;
      } else {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f.fd = fd;
      }
    }
  }
  close(rootfd);

  if (err != 0) {
    // The boot drive's kernel and system level files, where there is no
    // real file of that name.
    bool missing = err == ENOENT || err == ENOTDIR;
    bool built = false;
    if (missing && drive == kBootDrive && EqualNoCase(parts, {"OS2KRNL"}))
      built = BuildKernelFile(roots, facts, f.data);
    else if (missing && drive == kBootDrive &&
             EqualNoCase(parts, {"OS2", "INSTALL", "SYSLEVEL.OS2"}))
      built = BuildSysLevelFile(roots, f.data);
    if (!built)
      return ApiretFromErrno(err);
    f.isVirtual = true;
  }

  if (slot == files_.size())
    files_.push_back(std::move(f));
  else
    files_[slot] = std::move(f);
  handle = static_cast<HFILE>(slot + 1);
  return NO_ERROR;
}

APIRET FileTable::Read(HFILE handle, void *buf, ULONG cb, ULONG &actual) {
  OpenFile *f = Find(handle);
  if (!f)
    return ERROR_INVALID_HANDLE;
  if (f->isVirtual) {
    uint64_t left = f->pos < f->data.size() ? f->data.size() - f->pos : 0;
    ULONG n = static_cast<ULONG>(left < cb ? left : cb);
    if (n > 0)
      memcpy(buf, f->data.data() + f->pos, n);
    f->pos += n;
    actual = n;
    return NO_ERROR;
  }
  ssize_t n;
  do {
    n = read(f->fd, buf, cb);
  } while (n < 0 && errno == EINTR);
  if (n < 0)
    return ApiretFromErrno(errno);
  actual = static_cast<ULONG>(n);
  return NO_ERROR;
}

APIRET FileTable::Seek(HFILE handle, int64_t distance, ULONG method, uint64_t &newPos) {
  OpenFile *f = Find(handle);
  if (!f)
    return ERROR_INVALID_HANDLE;
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    if (f->isVirtual) {
      base = static_cast<int64_t>(f->pos);
    } else {
      off_t cur = lseek(f->fd, 0, SEEK_CUR);
      if (cur < 0)
        return ApiretFromErrno(errno);
      base = cur;
    }
  } else if (method == FILE_END) {
    if (f->isVirtual) {
      base = static_cast<int64_t>(f->data.size());
    } else {
      struct stat st {};
      if (fstat(f->fd, &st) != 0)
        return ApiretFromErrno(errno);
      base = st.st_size;
    }
  } else if (method != FILE_BEGIN) {
    return ERROR_INVALID_FUNCTION;
  }
  if (distance < 0 && base < -distance)
    return ERROR_NEGATIVE_SEEK;
  int64_t target = base + distance;
  if (f->isVirtual) {
    f->pos = static_cast<uint64_t>(target);
  } else {
    if (lseek(f->fd, target, SEEK_SET) < 0)
      return ApiretFromErrno(errno);
  }
  newPos = static_cast<uint64_t>(target);
  return NO_ERROR;
}

APIRET FileTable::Close(HFILE handle) {
  OpenFile *f = Find(handle);
  if (!f)
    return ERROR_INVALID_HANDLE;
  if (f->fd >= 0)
    close(f->fd);
  *f = OpenFile();
  return NO_ERROR;
}

} // namespace dos::lx

namespace dos {

APIRET ParseDosPath(const std::string &path, ULONG &drive, std::vector<std::string> &parts) {
  drive = kBootDrive;
  std::string rest = path;
  if (path.size() >= 2 && path[1] == ':') {
    if (!DriveOfLetter(path[0], drive))
      return ERROR_INVALID_DRIVE;
    rest = path.substr(2);
  }
  if (rest.find(':') != std::string::npos)
    return path.size() > 0 && path[0] == ':' ? ERROR_INVALID_DRIVE : ERROR_PATH_NOT_FOUND;
  if (rest.size() > PATH_MAX)
    return ERROR_FILENAME_EXCED_RANGE;

  // Components; ".." never climbs above the drive's root.
  parts.clear();
  for (std::string &c : lx::SplitPath(rest, "\\/")) {
    if (c == ".")
      continue;
    if (c == "..") {
      if (!parts.empty())
        parts.pop_back();
      continue;
    }
    if (c.size() > NAME_MAX)
      return ERROR_FILENAME_EXCED_RANGE;
    parts.push_back(std::move(c));
  }
  if (parts.empty())
    return ERROR_ACCESS_DENIED; // the root directory is no file
  return NO_ERROR;
}

} // namespace dos
