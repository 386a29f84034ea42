// GetDiskInfo when the attach buffer cannot be allocated: the drive keeps
// its attach fields as after a failed attach query. Linked with
// -Wl,--wrap=malloc so that the allocations can be counted and refused.
#include <gtest/gtest.h>

#include <cstddef>

#include "info_fixture.h"

extern "C" void *__real_malloc(size_t size);

namespace {
bool g_refuse = false; // refuse attach-sized blocks
int g_attachBlocks = 0;
} // namespace

extern "C" void *__wrap_malloc(size_t size) {
  if (size == 2048) {
    g_attachBlocks++;
    if (g_refuse)
      return nullptr;
  }
  return __real_malloc(size);
}

namespace {

class NoMemTest : public InfoTest {
protected:
  void TearDown() override { g_refuse = false; }
};

TEST_F(NoMemTest, OneAttachBufferPerPresentDrive) {
  host.AddLocalDrive(3, "SYS", "EXT4", 8, 512, 10, 5);
  host.AddRemoteDrive(7, "", "NFS", "srv:/x", 8, 512, 10, 5);
  host.drive(9).allocRc = NO_ERROR; // answers the allocation query only
  g_attachBlocks = 0;
  GetDiskInfo();
  EXPECT_EQ(g_attachBlocks, 3); // and one for counting the file systems without a letter
}

TEST_F(NoMemTest, RefusedBufferCountsAsFailedAttachQuery) {
  host.AddLocalDrive(3, "SYS", "EXT4", 8, 512, 10, 5);
  GetDiskInfo();
  ASSERT_STREQ(Drv[2].FS_iType, "LOCAL  ");

  host.AddRemoteDrive(3, "NET", "NFS", "srv:/x", 4, 1024, 20, 6);
  host.ClearCalls();
  g_refuse = true;
  GetDiskInfo();
  g_refuse = false;
  EXPECT_TRUE(host.IdsOf(ScriptedHost::Op::DriveAttach).empty());
  EXPECT_STREQ(Drv[2].Drv, "C:");
  EXPECT_STREQ(Drv[2].VolumeLabel, "NET");
  EXPECT_EQ(Drv[2].UnitNum, 20u);
  EXPECT_STREQ(Drv[2].FS_iType, "LOCAL  ");
  EXPECT_STREQ(Drv[2].FS_FSDName, "EXT4");
  EXPECT_STREQ(Drv[2].FS_FSAData, "");
}

} // namespace
