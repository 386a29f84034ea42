/*
 * Maps each root of the Linux host to a fixed name beneath one directory, and writes the files
 * that tests put there.
 */
#include "fixture_tree.h"

#include <fstream>

namespace fixture {

dos::LinuxRoots RootsUnder(const std::filesystem::path &dir, const char *fsRoot) {
  dos::LinuxRoots roots;
  roots.proc = dir / "proc";
  roots.sys = dir / "sys";
  roots.mountinfo = dir / "mountinfo";
  roots.udevData = dir / "udev";
  roots.devDisk = dir / "disk";
  roots.etc = dir / "etc";
  roots.usrLib = dir / "usrlib";
  roots.shm = dir / "shm";
  roots.fsRoot = dir / fsRoot;
  return roots;
}

bool WriteFile(const std::filesystem::path &path, const std::string &text) {
  std::error_code ec;
  // The outcome in ec is not looked at: without the directory the stream fails to open, and good()
  // then gives false.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out.good();
}

} // namespace fixture
