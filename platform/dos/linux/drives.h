// Which mounted file systems are drives, and what a drive shows of its
// source.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mounttable.h"

namespace dos {

// The mounted file systems a user thinks of as drives, in the order they
// get the letters: drives[0] is C:, drives[1] D: and so on up to Z: (the
// first 24); those after have no letter. C: is the root file system; D:
// onwards are the others, sorted by mount point, each file system once.
struct DriveMount {
  MountEntry mount;
  bool network = false;
  // The mount point lies beneath the mount point of a network file system
  // or of a FUSE one (answered by a process of its own, which may be
  // stopped), so that even reaching it may wait for ever.
  bool behindRemoteOrFuse = false;
};
std::vector<DriveMount> SelectDrives(const std::vector<MountEntry> &mounts);

// A network source shown without its password: "user:secret@host:/dir"
// gives "user@host:/dir", "//user:pw@host/share" gives
// "//user@host/share", "sshfs://user:pw@host" gives "sshfs://user@host".
std::string MaskSourcePassword(std::string_view source);

} // namespace dos
