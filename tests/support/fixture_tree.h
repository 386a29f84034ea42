// The Linux host's roots in a fixture tree of the tests: everything the
// host reads lies under one directory.
#pragma once

#include <filesystem>
#include <string>

#include "dos/linux/roots.h"

namespace fixture {

// The roots under dir: dir/proc, dir/sys, dir/mountinfo, dir/udev,
// dir/disk, dir/etc, dir/usrlib, dir/shm, and the drives' files under
// dir/FSROOT.
dos::LinuxRoots RootsUnder(const std::filesystem::path &dir, const char *fsRoot = "root");

// Writes text to path, making the directories on the way; false when the
// file could not be written whole.
bool WriteFile(const std::filesystem::path &path, const std::string &text);

} // namespace fixture
