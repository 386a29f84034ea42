// Odd volume labels through the real Linux host: from the udev database
// (ID_FS_LABEL_ENC, ID_FS_LABEL) and from the names in /dev/disk/by-label,
// with escapes, bytes that are no UTF-8, zero bytes and overlong labels.
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "odd_host.h"

namespace {

struct LabelRow {
  const char *what;
  std::string udevRecord;  // /run/udev/data/b8:17, or none when empty
  std::string byLabelName; // an entry of /dev/disk/by-label, or none when empty
  std::string label;       // VolumeLabel
  uint32_t serial;         // VolumeSerialNum
};

void PrintTo(const LabelRow &r, std::ostream *os) {
  *os << r.what;
}

class OddLabel : public OddHost, public ::testing::WithParamInterface<LabelRow> {};

TEST_P(OddLabel, FitsTheLabelField) {
  const LabelRow &row = GetParam();
  MakeMountPoint("/data");
  Write("mountinfo", MountLine(21, "8:1", "/", "/", "ext4", "/dev/tolv-root") +
                         MountLine(40, "8:17", "/", "/data", "ext4", "/dev/tolv-sdq1"));
  // The device's name as sysfs tells it; the by-label links point at it.
  Write("sys/dev/block/8:17/uevent", "MAJOR=8\nMINOR=17\nDEVNAME=tolvsdq1\nDEVTYPE=partition\n");
  if (!row.udevRecord.empty())
    Write("udev/b8:17", row.udevRecord);
  if (!row.byLabelName.empty()) {
    MakeDir("disk/by-label");
    ASSERT_EQ(symlink("../../tolvsdq1", Path("disk/by-label/" + row.byLabelName).c_str()), 0);
  }
  Start();

  ReadDriveTable();
  ExpectCleanDriveTable();

  const DRIVE &d = Drv[3];
  ASSERT_STREQ(d.Drv, "D:");
  EXPECT_EQ(std::string(d.VolumeLabel), row.label);
  EXPECT_LE(std::strlen(d.VolumeLabel), 20u);
  EXPECT_EQ(d.VolumeSerialNum, row.serial);
}

const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

INSTANTIATE_TEST_SUITE_P(
    Labels, OddLabel,
    ::testing::Values(
        LabelRow{"encoded blank", "E:ID_FS_LABEL=My_Disk\nE:ID_FS_LABEL_ENC=My\\x20Disk\n", "",
                 "My Disk", 0},
        LabelRow{"plain only", "E:ID_FS_LABEL=plain\n", "", "plain", 0},
        LabelRow{"40 characters", "E:ID_FS_LABEL_ENC=" + k40 + "\n", "", k40.substr(0, 20), 0},
        LabelRow{"4000 characters", "E:ID_FS_LABEL_ENC=" + std::string(4000, 'L') + "\n", "",
                 std::string(20, 'L'), 0},
        LabelRow{"zero byte", "E:ID_FS_LABEL_ENC=ab\\x00cd\n", "", "ab", 0},
        LabelRow{"latin-1 and broken utf-8", "E:ID_FS_LABEL_ENC=\\xe9t\\xe9\\xff\\xc3\n", "",
                 "\xe9t\xe9\xff\xc3", 0},
        LabelRow{"bad escapes", "E:ID_FS_LABEL_ENC=end\\x4\\xZZ\\\n", "", "end\\x4\\xZZ\\", 0},
        LabelRow{"hash tab backslash", "E:ID_FS_LABEL_ENC=#1\\x09a\\x5cb\n", "", "#1\ta\\b", 0},
        LabelRow{"serial from uuid",
                 "E:ID_FS_LABEL_ENC=SYS\nE:ID_FS_UUID=1b4e28ba-2fa1-11d2-883f-b9a761bde3fb\n", "",
                 "SYS", 0x1B4E28BA},
        LabelRow{"vfat serial", "E:ID_FS_UUID=ABCD-1234\n", "", "", 0xABCD1234},
        LabelRow{"garbage record", std::string("\x01\x02\n:\nE:\nE:ID_FS_LABEL_ENC\nS:x\n"), "", "",
                 0},
        LabelRow{"by-label link", "", "Data\\x20Disk", "Data Disk", 0},
        LabelRow{"by-label 255 characters", "", std::string(255, 'n'), std::string(20, 'n'), 0},
        LabelRow{"by-label odd bytes", "", "\xff#\\x2fslash", "\xff#/slash", 0},
        LabelRow{"nothing known", "", "", "", 0}),
    [](const ::testing::TestParamInfo<LabelRow> &info) { return RowName(info.param.what); });

} // namespace
