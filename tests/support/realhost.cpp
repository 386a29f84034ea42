// Real mounts for tests; see realhost.h.
#include "realhost.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace realhost {

namespace {

// Milliseconds on the monotonic clock, which setting the wall clock does not move, so the
// deadlines built on it keep their length. Only differences between two calls mean anything.
int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The split keeps tv_nsec below one second, as nanosleep demands: 1500 ms becomes 1 s and
// 500000000 ns. A signal may end the sleep early, which the callers can bear because they sleep
// between polls.
void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

bool InPath(const char *name) {
  const char *path = getenv("PATH");
  std::string p = path ? path : "/usr/sbin:/usr/bin:/sbin:/bin";
  p += ":/usr/sbin:/sbin";
  std::stringstream ss(p);
  std::string dir;
  // Empty entries, which a shell would take as the current directory, are passed over.
  while (std::getline(ss, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
      return true;
  return false;
}

// Reads the table through the stream to its end, since files in /proc do not tell their size
// beforehand. If it cannot be opened the text is empty, which callers see as no mounts at all.
std::string MountTable() {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The mount points of /proc/self/mountinfo, read here rather than by the
// program's own parser: the tests' mounts must come off again even when
// that parser is broken. Each line is
//   36 35 98:0 / /mnt/drive\040two rw,noatime master:1 - ext3 /dev/root rw
// with the mount point the fifth field, its blanks, tabs, newlines and
// backslashes written as \ooo.
std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  std::istringstream table(MountTable());
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string field;
    int n = 0;
    // Stops with the fifth field still in field. The order of the tests matters: n is looked at
    // first, so a sixth field is never read over it.
    while (n < 5 && fields >> field)
      ++n;
    if (n < 5)
      continue;
    std::string point;
    for (size_t i = 0; i < field.size(); ++i) {
      // Checks the bound as well as the digit, so a backslash near the end of the field is copied
      // as it is rather than read past.
      auto octal = [&](size_t k) { return k < field.size() && field[k] >= '0' && field[k] <= '7'; };
      if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        // For \040 this is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        point += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                   (field[i + 3] - '0'));
        // Three digits are skipped here and the backslash by the loop's own step.
        i += 3;
      } else {
        point += field[i];
      }
    }
    points.push_back(point);
  }
  return points;
}

// Mount points at or beneath dir, deepest first.
std::vector<std::string> MountsUnder(const std::string &dir) {
  std::vector<std::string> out;
  // The slash is part of the comparison so that /tmp/ab does not count as lying beneath /tmp/a.
  // Mounts stacked on one point are listed once for each, and so are taken off one by one.
  for (const std::string &point : MountPoints())
    if (point == dir || point.compare(0, dir.size() + 1, dir + "/") == 0)
      out.push_back(point);
  // A mount inside another has the longer path, so ordering by length is enough to put it before
  // the one that holds it.
  std::sort(out.begin(), out.end(),
            [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
  return out;
}

// The lazy detach takes the mount out of the tree at once, even when it is busy or its server no
// longer answers. fusermount is tried only if the point is still in the table afterwards.
void ForceUnmount(const std::string &point) {
  if (umount2(point.c_str(), MNT_DETACH) != 0 && IsMounted(point))
    RunCommand({"fusermount", "-u", "-z", point}, nullptr, 5000);
}

// Callback for nftw. It returns 0 even when remove fails, because any other value would end the
// walk and leave the rest of the tree behind. Directories can go only once they are empty, so the
// callers pass FTW_DEPTH.
int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) {
  remove(path);
  return 0;
}

// Stops pid after asking it nicely; never waits long.
void EndChild(pid_t pid) {
  // To kill, 0 means the whole process group and -1 nearly every process, so a pid that was never
  // set must not get through.
  if (pid <= 0)
    return;
  // A stopped process does not act on SIGTERM until it is continued. It then has 100 polls of 20
  // ms, about two seconds, before SIGKILL.
  kill(pid, SIGCONT);
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid)
      return;
    SleepMs(20);
  }
  kill(pid, SIGKILL);
  for (int i = 0; i < 100; ++i) {
    // Here an error from waitpid ends the wait too, since there is then no child left to reap.
    if (waitpid(pid, nullptr, WNOHANG) != 0)
      return;
    SleepMs(20);
  }
}

// Starts argv without a shell and returns the child's pid, or -1 when fork fails. A command that
// cannot be executed shows up only later, as exit status 127. A negative outFd leaves the child
// with the caller's output.
pid_t Spawn(const std::vector<std::string> &argv, int outFd) {
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    // a test that is ended from outside (ctest's timeout) takes its
    // commands with it, instead of leaving them running
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended between fork and prctl, its death signal will never come. The changed
    // parent pid reveals that case.
    if (getppid() != parent)
      _exit(127);
    // With /dev/null as its input a command that asks a question gets end of file instead of
    // waiting on the terminal.
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0)
      dup2(devnull, 0);
    if (outFd >= 0) {
      dup2(outFd, 1);
      dup2(outFd, 2);
    }
    std::vector<char *> args;
    for (const std::string &a : argv)
      args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit leaves out the exit handlers and stream buffers copied from the test process, which
    // would otherwise run or be written a second time.
    _exit(127);
  }
  return pid;
}

bool WriteFile(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

// Binding to port 0 makes the kernel pick an unused one, which getsockname then reports. A result
// of 0 means that no port could be had.
int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

bool CanConnect(int port) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// An empty image file of sizeMiB MiB for a file system to be made on, and
// the directory it is to be mounted at (one already there will do): what
// went wrong, or nothing.
std::string MakeImageAndMountPoint(const std::string &image, const std::string &mountPoint,
                                   unsigned sizeMiB) {
  if (mkdir(mountPoint.c_str(), 0755) != 0 && errno != EEXIST)
    return "cannot create the mount point";
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return "cannot create the image file";
  // The file gets its length without its blocks being written. The cast comes before the shift
  // because 4096 MiB would already overflow 32 bits.
  bool ok = ftruncate(fd, static_cast<off_t>(sizeMiB) << 20) == 0;
  close(fd);
  return ok ? std::string() : "cannot create the image file";
}

} // namespace

// Like the other WhyNo functions it returns an empty text when everything needed is there, and
// otherwise the first reason found, in words fit for a skip message.
std::string WhyNoLoopMount() {
  if (geteuid() != 0)
    return "needs root to mount a loop device";
  if (access("/dev/loop-control", R_OK | W_OK) != 0)
    return "no /dev/loop-control on this machine";
  if (!InPath("mkfs.ext4"))
    return "no mkfs.ext4 (e2fsprogs) installed";
  if (!InPath("mount") || !InPath("umount"))
    return "no mount/umount installed";
  return "";
}

// No tool is looked for, as TmpfsMount calls mount itself instead of running a command.
std::string WhyNoTmpfsMount() {
  if (geteuid() != 0)
    return "needs root to mount a tmpfs";
  return "";
}

std::string WhyNoSshfs() {
  if (geteuid() != 0)
    return "needs root to run an sshd and mount with FUSE";
  if (access("/dev/fuse", R_OK | W_OK) != 0)
    return "no /dev/fuse on this machine";
  // Checked by its full path because SshServer starts it by that very path and not through PATH.
  if (access("/usr/sbin/sshd", X_OK) != 0)
    return "no /usr/sbin/sshd (openssh-server) installed";
  for (const char *tool : {"ssh-keygen", "ssh", "sshfs", "fusermount"})
    if (!InPath(tool))
      return std::string("no ") + tool + " installed";
  return "";
}

std::string WhyNoFuseDisk(FuseDisk kind) {
  // The FUSE drivers here are given a loop device too, so all that a loop mount needs is needed
  // first.
  if (std::string why = WhyNoLoopMount(); !why.empty())
    return why;
  if (access("/dev/fuse", R_OK | W_OK) != 0)
    return "no /dev/fuse on this machine";
  const std::vector<const char *> tools =
      kind == FuseDisk::kNtfs3g
          ? std::vector<const char *>{"mkntfs", "ntfs-3g", "losetup"}
          : std::vector<const char *>{"mkfs.exfat", "mount.exfat-fuse", "losetup"};
  for (const char *tool : tools)
    if (!InPath(tool))
      return std::string("no ") + tool + " installed (ntfs-3g, exfat-fuse, exfatprogs)";
  return "";
}

namespace {

// The line of /proc/self/cgroup for v2 ("0::/path") or for the v1 memory
// controller ("4:memory:/path"): its path, empty without one.
std::string OwnCgroupPath(bool v2) {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    // In "4:memory:/path" the colons are found at 1 and 8, so the controllers are "memory" and the
    // rest is the path. Only the first two colons count; a path may hold more.
    size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos)
      continue;
    // The commas at both ends let ",memory," match a whole name anywhere in a list such as
    // "cpu,memory".
    std::string controllers = "," + line.substr(a + 1, b - a - 1) + ",";
    if (v2 ? line.compare(0, 3, "0::") == 0 : controllers.find(",memory,") != std::string::npos)
      return line.substr(b + 1);
  }
  return "";
}

// Where the cgroup file system of that kind is mounted (root "/" only).
std::string CgroupMountPoint(bool v2) {
  std::istringstream table(MountTable());
  std::string line;
  while (std::getline(table, line)) {
    // The number of optional fields before the dash varies from line to line, so the type and the
    // options can be found only by counting from the dash.
    size_t dash = line.find(" - ");
    if (dash == std::string::npos)
      continue;
    std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
    std::string id, parent, dev, root, point, type, source, options;
    head >> id >> parent >> dev >> root >> point;
    tail >> type >> source >> options;
    // A mount of some inner cgroup shows only part of the hierarchy, and the path from
    // /proc/self/cgroup could not simply be appended to it.
    if (root != "/")
      continue;
    if (v2 ? type == "cgroup2"
           : type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos)
      return point;
  }
  return "";
}

bool ReadLine(const std::string &path, std::string &out) {
  std::ifstream in(path);
  return static_cast<bool>(std::getline(in, out));
}

} // namespace

std::string WhyNoMemoryCgroup() {
  if (geteuid() != 0)
    return "needs root to make a cgroup";
  // The only sure answer is to make one. The probe, limited to 1 GiB, is removed again by its
  // destructor when this function returns.
  MemoryCgroup probe(1ull << 30);
  return probe.ok() ? "" : probe.error();
}

// Tries cgroup v2 and then v1, and keeps the first directory that accepts the limit. Each failed
// attempt adds its reason to why and removes what it made, so the error tells about both kinds.
MemoryCgroup::MemoryCgroup(uint64_t limitBytes) {
  std::string why;
  for (bool v2 : {true, false}) {
    std::string point = CgroupMountPoint(v2), own = OwnCgroupPath(v2);
    if (point.empty() || own.empty()) {
      why += std::string(v2 ? "cgroup v2" : "cgroup v1 memory") + " is not mounted; ";
      continue;
    }
    // A process in the root cgroup has the path "/", which is dropped to avoid a double slash. The
    // pid and a running number keep several objects, in one run or in parallel ones, apart.
    std::string dir = point + (own == "/" ? "" : own) + "/tolv-test-p" + std::to_string(getpid());
    static int serial = 0;
    dir += "-" + std::to_string(++serial);
    if (mkdir(dir.c_str(), 0755) != 0) {
      why += dir + ": " + strerror(errno) + "; ";
      continue;
    }
    const std::string limitFile = dir + (v2 ? "/memory.max" : "/memory.limit_in_bytes");
    std::string back;
    // The limit is read back because the kernel may round it or refuse it. It works in whole
    // pages, so a limit that is no multiple of the page size can come back changed and is then
    // taken as a failure.
    if (!WriteFile(limitFile, std::to_string(limitBytes)) || !ReadLine(limitFile, back) ||
        back != std::to_string(limitBytes)) {
      why += limitFile + " takes no limit here; ";
      rmdir(dir.c_str());
      continue;
    }
    path_ = dir;
    v2_ = v2;
    ok_ = true;
    return;
  }
  error_ = "no memory cgroup can be made: " + why;
}

// Only a cgroup that took its limit is removed here. EBUSY is retried for up to 100 rounds of 20
// ms; any other error ends the attempt.
MemoryCgroup::~MemoryCgroup() {
  if (!ok_)
    return;
  // its last process may still be on its way out
  for (int i = 0; i < 100 && rmdir(path_.c_str()) != 0 && errno == EBUSY; ++i)
    SleepMs(20);
}

// Builds the mount in steps: image, file system, loop device, driver. Each step records its result
// in a member before the next begins, so after an early return the destructor undoes just what was
// reached. dir_ is destroyed after the destructor's body, which keeps the image in place until the
// mount and the device are gone.
FuseDiskMount::FuseDiskMount(FuseDisk kind, const std::string &label, unsigned sizeMiB,
                             const std::string &mountPoint)
    : dir_("tolv-fusedisk") {
  if (dir_.path().empty()) {
    error_ = "cannot create a temporary directory";
    return;
  }
  image_ = dir_.path() + "/disk.img";
  mountPoint_ = mountPoint.empty() ? dir_.path() + "/drive" : mountPoint;
  if (!(error_ = MakeImageAndMountPoint(image_, mountPoint_, sizeMiB)).empty())
    return;
  std::string out;
  int rc = kind == FuseDisk::kNtfs3g
               ? RunCommand({"mkntfs", "-q", "-F", "-f", "-L", label, image_}, &out)
               : RunCommand({"mkfs.exfat", "-L", label, image_}, &out);
  if (rc != 0) {
    error_ = "mkfs failed: " + out;
    return;
  }
  // The loop device is set up by hand, since the driver is handed a device and not an image file.
  if (RunCommand({"losetup", "-f", "--show", image_}, &out) != 0) {
    error_ = "losetup failed: " + out;
    return;
  }
  // losetup prints the device's name and a newline; "/dev/loop3\n" becomes "/dev/loop3".
  device_ = out.substr(0, out.find('\n'));
  rc = kind == FuseDisk::kNtfs3g ? RunCommand({"ntfs-3g", device_, mountPoint_}, &out)
                                 : RunCommand({"mount.exfat-fuse", device_, mountPoint_}, &out);
  if (rc != 0 || !IsMounted(mountPoint_)) {
    error_ = "the FUSE driver did not mount: " + out;
    return;
  }
  ok_ = true;
}

FuseDiskMount::~FuseDiskMount() {
  // An ordinary umount comes first so that the driver can write out its data; the lazy one is for
  // a mount that would not go.
  if (!mountPoint_.empty() && IsMounted(mountPoint_)) {
    RunCommand({"umount", mountPoint_}, nullptr, 10000);
    if (IsMounted(mountPoint_))
      ForceUnmount(mountPoint_);
  }
  // the driver lets go of the device as it ends
  for (int i = 0; !device_.empty() && i < 50; ++i) {
    if (RunCommand({"losetup", "-d", device_}, nullptr, 5000) == 0)
      break;
    SleepMs(20);
  }
}

// Runs a command to its end and returns its exit status, or -1 if it could not be started, ran out
// of time or died by a signal. Output and error text come back together in output, which may be
// null. A program that was not found gives 127, not -1.
int RunCommand(const std::vector<std::string> &argv, std::string *output, int timeoutMs) {
  if (argv.empty())
    return -1;
  // A memory file rather than a pipe: a command that leaves a daemon
  // behind would keep a pipe open for ever.
  int out = memfd_create("tolv-cmd", MFD_CLOEXEC);
  if (out < 0)
    return -1;
  int outChild = fcntl(out, F_DUPFD, 0); // without close-on-exec for the child
  pid_t pid = Spawn(argv, outChild);
  close(outChild);
  if (pid < 0) {
    close(out);
    return -1;
  }
  int status = 0;
  int64_t end = NowMs() + timeoutMs;
  bool done = false;
  while (!done) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      done = true;
      break;
    }
    if (NowMs() > end)
      break;
    SleepMs(5);
  }
  if (!done) {
    // Only the command itself is killed, not what it may have started. The wait for it is limited
    // to about a second, as a process stuck in the kernel may not go even then.
    kill(pid, SIGKILL);
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
      SleepMs(10);
  }
  if (output) {
    output->clear();
    char buf[4096];
    ssize_t n;
    // The child's descriptors are duplicates of this one and share its position, which therefore
    // stands at the end of what was written. Without the rewind nothing would be read.
    lseek(out, 0, SEEK_SET);
    while ((n = read(out, buf, sizeof buf)) > 0)
      output->append(buf, static_cast<size_t>(n));
  }
  close(out);
  if (!done || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

namespace {

// The pid of the run that made a temporary directory, from its name
// /tmp/TAG-pPID-XXXXXX (TAG may hold dashes); 0 when it has none.
pid_t OwnerOf(const std::string &dir) {
  // Drops "/tmp/", which the caller has already checked for. "tolv-loop-p4321-a1B2c3" loses its
  // last seven characters, and the digits after the last "-p" give 4321. Searching from the end is
  // what allows dashes in the tag.
  const std::string name = dir.substr(5);
  if (name.size() < 10 || name[name.size() - 7] != '-')
    return 0;
  const std::string rest = name.substr(0, name.size() - 7);
  size_t at = rest.rfind("-p");
  if (at == std::string::npos || at + 2 == rest.size())
    return 0;
  pid_t pid = 0;
  for (size_t i = at + 2; i < rest.size(); ++i) {
    // The bound is tested before the next digit is added, so pid never exceeds 999999999 and
    // cannot overflow.
    if (rest[i] < '0' || rest[i] > '9' || pid > 99999999)
      return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

// The parent of each process, from /proc/PID/stat: "PID (comm) S PPID ...".
std::map<pid_t, pid_t> ProcessParents() {
  std::map<pid_t, pid_t> parent;
  if (DIR *d = opendir("/proc")) {
    while (dirent *e = readdir(d)) {
      if (e->d_name[0] < '0' || e->d_name[0] > '9')
        continue;
      std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
      std::string line;
      std::getline(in, line);
      // The command name may itself hold blanks and parentheses, so only the last ')' ends it for
      // certain. The parent's pid begins four characters on, after a blank, the state letter and
      // another blank. A process that ended meanwhile gives an empty line and is left out.
      size_t close = line.rfind(')');
      if (close == std::string::npos || close + 4 >= line.size())
        continue;
      parent[static_cast<pid_t>(atoi(e->d_name))] =
          static_cast<pid_t>(atoi(line.c_str() + close + 4));
    }
    closedir(d);
  }
  return parent;
}

} // namespace

// Collects the directories of ended runs first and clears them afterwards, so /tmp does not change
// while it is being listed.
void TakeOffLeftovers() {
  // every run's directories are in /tmp itself, mounts or no mounts in
  // them (a share, a server's keys)
  std::vector<std::string> dirs;
  if (DIR *d = opendir("/tmp")) {
    while (dirent *e = readdir(d)) {
      std::string top = std::string("/tmp/") + e->d_name;
      struct stat st;
      if (top.compare(0, 9, "/tmp/tolv") != 0 || lstat(top.c_str(), &st) != 0 ||
          !S_ISDIR(st.st_mode))
        continue;
      pid_t pid = OwnerOf(top);
      // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; EPERM would
      // mean that it lives under another user. Directories without a pid in their name, and those
      // of this run, are left alone.
      if (pid > 0 && pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH)
        dirs.push_back(top);
    }
    closedir(d);
  }
  for (const std::string &dir : dirs) {
    // Mounts go first, then the loop devices, then the files: a device cannot be released while it
    // is mounted, and it is found by the image file, which must still be there.
    for (const std::string &m : MountsUnder(dir))
      ForceUnmount(m);
    // and the loop devices of their images
    std::string devices;
    if (access((dir + "/disk.img").c_str(), F_OK) == 0 &&
        RunCommand({"losetup", "-n", "-O", "NAME", "-j", dir + "/disk.img"}, &devices, 5000) == 0) {
      std::istringstream lines(devices);
      for (std::string device; std::getline(lines, device);)
        if (!device.empty())
          RunCommand({"losetup", "-d", device}, nullptr, 5000);
    }
    // Contents are removed before their directory, symbolic links are not followed, and other file
    // systems are not entered. Should an unmount have failed, the files of that share are
    // therefore not deleted.
    nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  }
}

TempDir::TempDir(const std::string &tag) {
  // A run killed by its timeout ran no destructors; its mounts would show
  // as drives to every later run. The first directory of a run takes
  // them off.
  static bool swept = false;
  if (!swept) {
    swept = true;
    TakeOffLeftovers();
  }
  // OwnerOf reads the pid back out of this name, and the sweep looks only at names beginning with
  // "tolv". Change the pattern and the tags only together with both.
  std::string templ = "/tmp/" + tag + "-p" + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  // mkdtemp writes the final name over the X's, hence the writable copy. On failure path_ stays
  // empty, which is what the mount classes test for.
  if (mkdtemp(buf.data()))
    path_ = buf.data();
}

TempDir::~TempDir() {
  if (path_.empty())
    return;
  // Never walk into a mount that may hang: take anything still mounted
  // beneath off first.
  for (const std::string &m : MountsUnder(path_))
    ForceUnmount(m);
  nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Lists direct children only. One that has ended but has not been waited for still has its entry
// in /proc and is counted.
std::vector<pid_t> ChildPids() {
  std::vector<pid_t> pids;
  for (const auto &[pid, ppid] : ProcessParents())
    if (ppid == getpid())
      pids.push_back(pid);
  return pids;
}

// Looks in the mount table instead of touching the path, which could block on a share whose server
// is stopped. The path must be spelled as the table has it, without a slash at the end.
bool IsMounted(const std::string &mountPoint) {
  std::vector<std::string> points = MountPoints();
  return std::find(points.begin(), points.end(), mountPoint) != points.end();
}

LoopExt4Mount::LoopExt4Mount(const std::string &label, unsigned sizeMiB) : dir_("tolv-loop") {
  if (dir_.path().empty()) {
    error_ = "cannot create a temporary directory";
    return;
  }
  image_ = dir_.path() + "/disk.img";
  // The blanks appear as \040 in the mount table, so this mount also puts the decoding of such
  // names to use.
  mountPoint_ = dir_.path() + "/drive with blank";
  if (!(error_ = MakeImageAndMountPoint(image_, mountPoint_, sizeMiB)).empty())
    return;
  std::string out;
  if (RunCommand({"mkfs.ext4", "-q", "-F", "-L", label, image_}, &out) != 0) {
    error_ = "mkfs.ext4 failed: " + out;
    return;
  }
  if (RunCommand({"mount", "-o", "loop", image_, mountPoint_}, &out) != 0) {
    error_ = "mount -o loop failed: " + out;
    return;
  }
  ok_ = true;
}

LoopExt4Mount::~LoopExt4Mount() {
  // umount also frees the loop device
  if (ok_)
    RunCommand({"umount", mountPoint_}, nullptr, 10000);
  // Also reached when ok_ is false or when umount failed or timed out; the table decides whether
  // anything is left to take off.
  if (!mountPoint_.empty() && IsMounted(mountPoint_))
    ForceUnmount(mountPoint_);
}

TmpfsMount::TmpfsMount(unsigned sizeMiB) : dir_("tolv-tmpfs") {
  if (dir_.path().empty()) {
    error_ = "cannot create a temporary directory";
    return;
  }
  mountPoint_ = dir_.path() + "/mnt";
  if (mkdir(mountPoint_.c_str(), 0755) != 0) {
    error_ = "cannot create the mount point";
    return;
  }
  std::string opts = "size=" + std::to_string(sizeMiB) + "m";
  if (mount("tolvtmp", mountPoint_.c_str(), "tmpfs", 0, opts.c_str()) != 0) {
    error_ = std::string("mount tmpfs failed: ") + strerror(errno);
    return;
  }
  ok_ = true;
}

TmpfsMount::~TmpfsMount() {
  // The detach is done before dir_ removes the directory that held the mount point.
  if (ok_)
    umount2(mountPoint_.c_str(), MNT_DETACH);
}

// Prepares keys, configuration and port in its own directory, starts sshd there and waits until it
// accepts a connection. Any failure leaves ok_ false and a reason in error_.
SshServer::SshServer() : dir_("tolv-sshd") {
  const std::string &d = dir_.path();
  if (d.empty()) {
    error_ = "cannot create a temporary directory";
    return;
  }
  chmod(d.c_str(), 0700);
  mkdir("/run/sshd", 0755); // sshd's privilege separation directory
  std::string out;
  clientKey_ = d + "/client_key";
  // The empty passphrase keeps ssh-keygen, and later the client, from asking for one.
  if (RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", d + "/host_key"}, &out) !=
          0 ||
      RunCommand({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", clientKey_}, &out) != 0) {
    error_ = "ssh-keygen failed: " + out;
    return;
  }
  std::ifstream pub(clientKey_ + ".pub");
  std::stringstream key;
  key << pub.rdbuf();
  if (!WriteFile(d + "/authorized_keys", key.str())) {
    error_ = "cannot write authorized_keys";
    return;
  }
  port_ = FreePort();
  if (port_ == 0) {
    error_ = "no free port";
    return;
  }
  // The server listens on the loopback address alone and admits only the key made above. The
  // built-in sftp server spares it a helper program whose path differs between distributions.
  std::string config = "Port " + std::to_string(port_) +
                       "\n"
                       "ListenAddress 127.0.0.1\n"
                       "HostKey " +
                       d +
                       "/host_key\n"
                       "PidFile " +
                       d +
                       "/sshd.pid\n"
                       "AuthorizedKeysFile " +
                       d +
                       "/authorized_keys\n"
                       "PermitRootLogin prohibit-password\n"
                       "PubkeyAuthentication yes\n"
                       "PasswordAuthentication no\n"
                       "KbdInteractiveAuthentication no\n"
                       "UsePAM no\n"
                       "StrictModes no\n"
                       "Subsystem sftp internal-sftp\n"
                       "LogLevel ERROR\n";
  if (!WriteFile(d + "/sshd_config", config)) {
    error_ = "cannot write sshd_config";
    return;
  }
  int log = open((d + "/sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // With -D sshd stays in the foreground, so pid_ is the server itself and not a parent that exits
  // at once. With -e its messages go to the log, which is quoted if it ends early.
  pid_ = Spawn({"/usr/sbin/sshd", "-D", "-e", "-f", d + "/sshd_config"}, log);
  if (log >= 0)
    close(log);
  if (pid_ < 0) {
    error_ = "cannot start sshd";
    return;
  }
  int64_t end = NowMs() + 10000;
  while (NowMs() < end) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The process has been reaped and its pid may be given to another, so it must not be
      // signalled later.
      pid_ = -1;
      std::ifstream in(d + "/sshd.log");
      std::stringstream ss;
      ss << in.rdbuf();
      error_ = "sshd exited: " + ss.str();
      return;
    }
    if (CanConnect(port_)) {
      ok_ = true;
      return;
    }
    SleepMs(20);
  }
  error_ = "sshd does not listen";
}

// Finds the server and all its descendants by following each process upwards until pid_ or the top
// is met. With 50 started by 40 and 40 by pid_, all three are listed.
std::vector<pid_t> SshServer::Processes() const {
  std::vector<pid_t> out;
  if (pid_ <= 0)
    return out;
  std::map<pid_t, pid_t> parent = ProcessParents();
  for (const auto &[pid, ppid] : parent) {
    pid_t p = pid;
    // The parents are read one after another while processes come and go, so the links might form
    // a ring. The depth limit ends the walk in any case.
    for (int depth = 0; depth < 64 && p > 1; ++depth) {
      if (p == pid_) {
        out.push_back(pid);
        break;
      }
      auto it = parent.find(p);
      if (it == parent.end())
        break;
      p = it->second;
    }
  }
  return out;
}

// Freezes the server with its sessions. Connections stay open but get no answer, so clients see a
// server that hangs rather than one that is gone. The pids are kept for Continue.
void SshServer::Stop() {
  for (pid_t p : Processes()) {
    kill(p, SIGSTOP);
    stoppedPids_.push_back(p);
  }
  // The sessions are not this run's children: a run killed now (by hand;
  // ctest ends the whole tree) would leave them stopped for ever, and the
  // sshfs clients waiting on them. A watcher ends them when this run is
  // gone (SIGUSR1, the watcher's parent-death signal), unless Continue
  // came first (SIGUSR2).
  if (stoppedPids_.empty() || watcher_ > 0)
    return;
  pid_t parent = getpid();
  watcher_ = fork();
  if (watcher_ == 0) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    sigaddset(&set, SIGUSR2);
    // Blocked before the death signal is requested, so that either signal stays pending for
    // sigwait instead of ending the watcher.
    sigprocmask(SIG_BLOCK, &set, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGUSR1);
    // Preset for the case that the parent was gone before prctl took effect; sigwait is then
    // skipped and the sessions are ended directly.
    int sig = SIGUSR1;
    if (getppid() == parent)
      sigwait(&set, &sig);
    if (sig == SIGUSR1)
      for (pid_t p : stoppedPids_)
        kill(p, SIGKILL);
    _exit(0);
  }
}

void SshServer::Continue() {
  // The watcher is dismissed and reaped before anything is continued. Left alone, it would kill
  // these pids at the end of the run, when they might belong to others.
  if (watcher_ > 0) {
    kill(watcher_, SIGUSR2);
    waitpid(watcher_, nullptr, 0);
    watcher_ = -1;
  }
  for (pid_t p : stoppedPids_)
    kill(p, SIGCONT);
  // Catches processes that Stop did not record, while the loop before reaches recorded ones that
  // no longer descend from pid_. For a process that is already running SIGCONT changes nothing.
  for (pid_t p : Processes())
    kill(p, SIGCONT);
  stoppedPids_.clear();
}

SshServer::~SshServer() {
  Continue();
  // Taken before the server ends, because its sessions then get another parent and can no longer
  // be found through pid_.
  std::vector<pid_t> all = Processes();
  EndChild(pid_);
  for (pid_t p : all)
    if (p != pid_)
      kill(p, SIGKILL);
}

// Mounts a directory of the server through sshfs and waits until it answers. It keeps a reference
// to the server, which must outlive the mount because the destructor calls Continue on it.
SshfsMount::SshfsMount(SshServer &server, const std::string &remoteDir,
                       const std::string &mountPoint)
    : server_(server), dir_("tolv-sshfs") {
  if (!server.ok()) {
    error_ = "the ssh server is not running: " + server.error();
    return;
  }
  if (dir_.path().empty()) {
    error_ = "cannot create a temporary directory";
    return;
  }
  remoteDir_ = remoteDir;
  if (remoteDir_.empty()) {
    remoteDir_ = dir_.path() + "/served";
    mkdir(remoteDir_.c_str(), 0755);
    WriteFile(remoteDir_ + "/hello.txt", "hello over ssh\n");
  }
  mountPoint_ = mountPoint.empty() ? dir_.path() + "/mnt" : mountPoint;
  if (mkdir(mountPoint_.c_str(), 0755) != 0 && errno != EEXIST) {
    error_ = "cannot create the mount point";
    return;
  }
  source_ = "root@127.0.0.1:" + remoteDir_;
  // The server's host key is new each time, so it is neither checked nor remembered. BatchMode
  // turns every question into an error, as nobody is there to reply.
  std::string opts = "IdentityFile=" + server.identityFile() +
                     ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,BatchMode=yes,"
                     "port=" +
                     std::to_string(server.port());
  int log = open((dir_.path() + "/sshfs.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_ = Spawn({"sshfs", "-f", "-o", opts, source_, mountPoint_}, log);
  if (log >= 0)
    close(log);
  int64_t end = NowMs() + 15000;
  while (NowMs() < end) {
    if (IsMounted(mountPoint_)) {
      // sshfs mounts before its ssh session is set up: the share is there
      // once it has answered a request, so that a server stopped now has
      // its session stopped with it, and the next request is a quick one
      std::string said;
      // The request gets what is left of the 15 seconds but at least one: a mount that appears
      // after 14.8 s still has 1000 ms, not 200.
      int left = static_cast<int>(std::max<int64_t>(end - NowMs(), 1000));
      if (RunCommand({"stat", "-f", mountPoint_}, &said, left) == 0) {
        ok_ = true;
        return;
      }
      error_ = "the share did not answer: " + said;
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    SleepMs(20);
  }
  std::ifstream in(dir_.path() + "/sshfs.log");
  std::stringstream ss;
  ss << in.rdbuf();
  error_ = "sshfs did not mount: " + ss.str();
}

SshfsMount::~SshfsMount() {
  // A stopped server is woken first, so that sshfs is not left waiting for a reply while it is
  // unmounted and ended.
  server_.Continue();
  if (!mountPoint_.empty() && IsMounted(mountPoint_))
    RunCommand({"fusermount", "-u", "-z", mountPoint_}, nullptr, 5000);
  if (!mountPoint_.empty() && IsMounted(mountPoint_))
    umount2(mountPoint_.c_str(), MNT_DETACH);
  // Comes last, when the mount is off, because ending sshfs earlier could leave a dead mount point
  // behind. It does nothing if sshfs has already been reaped and pid_ is -1.
  EndChild(pid_);
}

} // namespace realhost
