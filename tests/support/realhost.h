// Real file systems mounted for the length of a test: a loop-mounted
// ext4 image, a tmpfs, and an sshfs mount of a directory served by an sshd
// of the test's own on 127.0.0.1. Each class undoes everything it did in
// its destructor, also after a failed assertion.
//
//   if (std::string why = realhost::WhyNoLoopMount(); !why.empty())
//     GTEST_SKIP() << why;
//   realhost::LoopExt4Mount disk("TOLVTEST", 16);
//   ASSERT_TRUE(disk.ok()) << disk.error();
//   dos::LinuxHostWithRoots({});   // a fresh host sees the new mount
//
//   realhost::SshServer server;            // declare the server first,
//   realhost::SshfsMount share(server);    // so that the mount goes first
//   server.Stop();    // every process of this sshd stops answering
//   server.Continue();
//
// All of them need root; the WhyNo... functions tell why a machine cannot
// have one (empty when it can).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace realhost {

std::string WhyNoLoopMount();
std::string WhyNoTmpfsMount();
std::string WhyNoSshfs();

// FUSE drivers of a disk, mounted on a loop device of an image file.
enum class FuseDisk { kNtfs3g, kExfatFuse };
std::string WhyNoFuseDisk(FuseDisk kind);
// A child cgroup of this process's memory cgroup (v2 where it has the
// memory controller, else v1).
std::string WhyNoMemoryCgroup();

// Runs argv (argv[0] searched in PATH) with stdout and stderr collected
// into *output; kills it after timeoutMs. Returns its exit status, or -1
// when it could not be run or was killed.
int RunCommand(const std::vector<std::string> &argv, std::string *output = nullptr,
               int timeoutMs = 20000);

// A fresh directory under /tmp, removed (with what is in it) at the end.
class TempDir {
public:
  explicit TempDir(const std::string &tag = "tolv");
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::string &path() const { return path_; }

private:
  std::string path_;
};

// Takes off what runs that are gone (killed before their destructors ran)
// left mounted in their temporary directories, and removes those
// directories, and the ones such runs left without a mount. A run's
// directories are named /tmp/TAG-pPID-XXXXXX; those of runs still alive
// are left alone. The first TempDir of a run calls it.
void TakeOffLeftovers();

// The children of this process, from /proc: running ones, and ended ones
// not waited for.
std::vector<pid_t> ChildPids();

// Whether mountPoint is in this process's mount table now.
bool IsMounted(const std::string &mountPoint);

// An ext4 file system with the given label on a sizeMiB image file,
// mounted through a loop device at a mount point whose name holds a
// blank.
class LoopExt4Mount {
public:
  LoopExt4Mount(const std::string &label, unsigned sizeMiB);
  ~LoopExt4Mount();
  LoopExt4Mount(const LoopExt4Mount &) = delete;
  LoopExt4Mount &operator=(const LoopExt4Mount &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  const std::string &mountPoint() const { return mountPoint_; }
  const std::string &image() const { return image_; }

private:
  TempDir dir_;
  std::string image_, mountPoint_, error_;
  bool ok_ = false;
};

class TmpfsMount {
public:
  explicit TmpfsMount(unsigned sizeMiB = 8);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount &) = delete;
  TmpfsMount &operator=(const TmpfsMount &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  const std::string &mountPoint() const { return mountPoint_; }

private:
  TempDir dir_;
  std::string mountPoint_, error_;
  bool ok_ = false;
};

// An sshd listening on 127.0.0.1 on a free port, with a generated host
// key, and a generated client key that may log in as root.
class SshServer {
public:
  SshServer();
  ~SshServer();
  SshServer(const SshServer &) = delete;
  SshServer &operator=(const SshServer &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  int port() const { return port_; }
  const std::string &identityFile() const { return clientKey_; }
  pid_t pid() const { return pid_; }

  // Stops (SIGSTOP) the listener and every process it started, so that
  // its clients get no answer; Continue (SIGCONT) lets them go on. A run
  // that is killed in between takes the stopped processes with it.
  void Stop();
  void Continue();
  bool stopped() const { return !stoppedPids_.empty(); }
  // The listener and every process it started, from /proc.
  std::vector<pid_t> Processes() const;

private:
  TempDir dir_;
  std::string clientKey_, error_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::vector<pid_t> stoppedPids_;
  pid_t watcher_ = -1; // ends the stopped processes if this run is gone
};

// A sizeMiB image file with an NTFS or exFAT file system of the given
// label, on a loop device, mounted by ntfs-3g or exfat-fuse at mountPoint
// (made when missing; by default one in a directory of its own).
class FuseDiskMount {
public:
  FuseDiskMount(FuseDisk kind, const std::string &label, unsigned sizeMiB,
                const std::string &mountPoint = "");
  ~FuseDiskMount();
  FuseDiskMount(const FuseDiskMount &) = delete;
  FuseDiskMount &operator=(const FuseDiskMount &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  const std::string &mountPoint() const { return mountPoint_; }
  const std::string &device() const { return device_; }

private:
  TempDir dir_;
  std::string image_, device_, mountPoint_, error_;
  bool ok_ = false;
};

// A cgroup of its own beneath this process's memory cgroup, with a memory
// limit; a process joins it by writing its pid into procsFile(). Removed
// at the end (once its processes have gone).
class MemoryCgroup {
public:
  explicit MemoryCgroup(uint64_t limitBytes);
  ~MemoryCgroup();
  MemoryCgroup(const MemoryCgroup &) = delete;
  MemoryCgroup &operator=(const MemoryCgroup &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  bool v2() const { return v2_; }
  const std::string &path() const { return path_; }
  std::string procsFile() const { return path_ + "/cgroup.procs"; }

private:
  std::string path_, error_;
  bool v2_ = false, ok_ = false;
};

// The directory remoteDir of the server (by default a fresh one with a
// file "hello.txt") mounted with sshfs as root@127.0.0.1:<dir>, at
// mountPoint (made when missing; by default one in a directory of its
// own).
class SshfsMount {
public:
  explicit SshfsMount(SshServer &server, const std::string &remoteDir = "",
                      const std::string &mountPoint = "");
  ~SshfsMount();
  SshfsMount(const SshfsMount &) = delete;
  SshfsMount &operator=(const SshfsMount &) = delete;

  bool ok() const { return ok_; }
  const std::string &error() const { return error_; }
  const std::string &mountPoint() const { return mountPoint_; }
  const std::string &remoteDir() const { return remoteDir_; }
  // The source as the mount table shows it: "root@127.0.0.1:/tmp/..."
  const std::string &source() const { return source_; }

private:
  SshServer &server_;
  TempDir dir_;
  std::string remoteDir_, mountPoint_, source_, error_;
  pid_t pid_ = -1;
  bool ok_ = false;
};

} // namespace realhost
