// The volumes behind local drives: the block device, its sector size, its
// label and serial, and the file system the device database found on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/host.h"
#include "mounttable.h"
#include "roots.h"

namespace dos {

// Decodes the \xHH escapes of a udev-encoded text (ID_FS_LABEL_ENC and
// the names in /dev/disk/by-label): "My\x20Disk" gives "My Disk".
std::string DecodeUdevString(std::string_view text);

// The value of key in a udev database record (/run/udev/data/bMAJ:MIN):
//
//   S:disk/by-label/My\x20Disk
//   E:ID_FS_LABEL=My_Disk
//   E:ID_FS_LABEL_ENC=My\x20Disk
//   E:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb
//
// Looks at the "E:" lines; returns false when key is not there.
bool FindUdevProperty(std::string_view record, std::string_view key, std::string &value);

// The 32-bit volume serial of a file system's UUID: its first eight hex
// digits read as a hexadecimal number ("1b4e28ba-2fa1-..." gives
// 0x1B4E28BA, "ABCD-1234" gives 0xABCD1234); of a 16-digit NTFS serial,
// the last eight. Fewer digits give their value; none gives 0.
uint32_t SerialFromUuid(std::string_view uuid);

// Fits a statvfs fragment size and a device's sector size into sectors
// per unit and bytes per sector so that their product stays the
// fragment size and bytes per sector fits 16 bits.
void FitSectorGeometry(uint64_t fragmentSize, uint32_t deviceSectorSize, uint64_t &sectorsPerUnit,
                       uint32_t &bytesPerSector);

namespace lx {

// The block device behind a mount: the device number of its source node
// (else of the mount) and its logical sector size.
struct BlockDevice {
  unsigned major = 0, minor = 0;
  std::string node;          // "/dev/sda1", or empty
  uint32_t sectorSize = 512; // bytes per device sector
};
BlockDevice FindBlockDevice(const LinuxRoots &roots, const MountEntry &mount);

// What is known of the volume on a device: its label and serial, and the
// file system on it ("ntfs", "exfat"), empty where unknown.
struct VolumeFacts {
  FsVolume volume;
  std::string fsType;
};

// The volume's label, serial and file system: from the udev database
// (ID_FS_LABEL, ID_FS_UUID, ID_FS_TYPE), the /dev/disk links, and where the
// device can be read, the file system's own superblock (libblkid). A type
// is taken only when it is letters, digits and "_-." (at most 32). Empty
// and 0 where none of them has one. The file system itself is never asked.
// The type is looked for only with fWantType (a FUSE driver of a disk is
// named by it), so that no other drive has its superblock read for it.
VolumeFacts LookUpVolume(const LinuxRoots &roots, const BlockDevice &dev, bool fWantType);

} // namespace lx

} // namespace dos
