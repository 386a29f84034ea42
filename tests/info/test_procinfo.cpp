// GetProcInfo: unit conversions, the priority text, failures and the
// memory sizes beyond 32 bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info_fixture.h"

namespace {

// Runs GetProcInfo against a scripted host and checks the global record Mem that it fills. The
// fixture first makes a whole range of query indexes answer 1, so a test scripts only the answers
// it is about. Each test then sets or fails answers through host, calls GetProcInfo and reads Mem.
// Mem keeps its contents from one call to the next within a test, and the failure tests use this
// to tell a field left alone from one that was written.
class ProcInfoTest : public InfoTest {
protected:
  void SetUp() override {
    InfoTest::SetUp();
    for (ULONG index = QSV_MAX_TEXT_SESSIONS; index <= QSV_TIMER_INTERVAL; index++)
      host.SetSysValue(index, 1);
  }
};

// One row ties a query index to the field it fills, with the raw answer and the scaled value
// expected. The timer interval is divided by 10, and the memory sizes by 1024.
struct KBCase {
  ULONG index;
  // A pointer to member lets one loop check different fields, but only those of type double. The
  // integer counts have their own test.
  double MEM::*field;
  uint64_t value;
  double expected;
};

TEST_F(ProcInfoTest, Conversions) {
  // Worked rows: 310 / 10 = 31.0 for the timer, 16776704 / 1024 = 16383.5 and 512 / 1024 = 0.5 for
  // memory. The fractions show that the division is done in floating point, since integer division
  // would give 16383 and 0.
  const std::vector<KBCase> cases = {
      {QSV_TIMER_INTERVAL, &MEM::TimerInterval, 310, 31.0},
      {QSV_TIMER_INTERVAL, &MEM::TimerInterval, 0, 0.0},
      {QSV_PAGE_SIZE, &MEM::PageSize, 4096, 4.0},
      {QSV_TOTPHYSMEM, &MEM::TotPhysMem, 16776704, 16383.5},
      {QSV_TOTPHYSMEM, &MEM::TotPhysMem, 4294967295ull, 4294967295.0 / 1024.0},
      {QSV_TOTPHYSMEM, &MEM::TotPhysMem, 24ull << 30, 25165824.0}, // 24 GiB
      {QSV_TOTRESMEM, &MEM::TotResMem, 1536, 1.5},
      {QSV_TOTRESMEM, &MEM::TotResMem, 8ull << 30, 8388608.0},
      {QSV_TOTAVAILMEM, &MEM::AllProcMem, 16ull << 30, 16777216.0},
      {QSV_MAXPRMEM, &MEM::PerProcMem, 4294967295ull, 4194303.9990234375},
      {QSV_MAXPRMEM, &MEM::PerProcMem, 128ull << 40, 137438953472.0}, // 128 TiB
      {QSV_MAXSHMEM, &MEM::SharedMem, 512, 0.5},
  };
  for (const KBCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
    // Rows that share an index replace each other's answer, while the other indexes keep what the
    // fixture or an earlier row gave them.
    host.SetSysValue(c.index, c.value);
    GetProcInfo();
    EXPECT_DOUBLE_EQ(Mem.*c.field, c.expected);
    // Catches a size that passed through a signed 32-bit type: 4294967295 would become -1 and give
    // a small negative number of kilobytes.
    EXPECT_GE(Mem.*c.field, 0.0);
  }
}

// Session counts, the wait and the slices go into the record unscaled, unlike the sizes above.
TEST_F(ProcInfoTest, CountsAndSlices) {
  host.SetSysValue(QSV_MAX_TEXT_SESSIONS, 16);
  host.SetSysValue(QSV_MAX_PM_SESSIONS, 32);
  // The largest unsigned 32-bit value, which must arrive whole and not as -1 or a clipped count.
  host.SetSysValue(QSV_MAX_VDM_SESSIONS, 4294967295ull);
  host.SetSysValue(QSV_MAX_WAIT, 3);
  host.SetSysValue(QSV_MIN_SLICE, 32);
  host.SetSysValue(QSV_MAX_SLICE, 248);
  GetProcInfo();
  EXPECT_EQ(Mem.MaxVIOSessions, 16u);
  EXPECT_EQ(Mem.MaxPMSessions, 32u);
  EXPECT_EQ(Mem.MaxVDMSessions, 4294967295u);
  EXPECT_EQ(Mem.MaxWait, 3u);
  EXPECT_EQ(Mem.MinTime, 32u);
  EXPECT_EQ(Mem.MaxTime, 248u);
}

TEST_F(ProcInfoTest, PriorityVariation) {
  struct Case {
    // When set, the query itself fails and value is not used.
    bool fails;
    uint64_t value;
    // The text placed in the record before the call. The failing rows expect the same text
    // afterwards, and the others expect it replaced.
    const char *before;
    const char *after;
  };
  const std::vector<Case> cases = {
      {false, 0, "", "ABSOLUTE"},
      {false, 1, "", "DYNAMIC"},
      {false, 2, "ABSOLUTE", "DYNAMIC"},
      {false, 0, "DYNAMIC", "ABSOLUTE"},
      {true, 0, "", ""},
      {true, 0, "DYNAMIC", "DYNAMIC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.fails << " " << c.value << " " << c.before);
    if (c.fails)
      host.FailSysValue(QSV_DYN_PRI_VARIATION);
    else
      host.SetSysValue(QSV_DYN_PRI_VARIATION, c.value);
    // Mem carries over from the previous row, so the starting text is set each time. Without this
    // the second row would start from "ABSOLUTE" and not from an empty text.
    std::strcpy(Mem.PriVariation, c.before);
    GetProcInfo();
    EXPECT_STREQ(Mem.PriVariation, c.after);
  }
}

TEST_F(ProcInfoTest, FailedQueriesLeaveFields) {
  host.SetSysValue(QSV_TOTPHYSMEM, 16776704);
  host.SetSysValue(QSV_TIMER_INTERVAL, 310);
  host.SetSysValue(QSV_MAX_TEXT_SESSIONS, 16);
  GetProcInfo();
  // A copy, because the next call works on the same global record.
  const MEM before = Mem;
  for (ULONG index = QSV_MAX_TEXT_SESSIONS; index <= QSV_TIMER_INTERVAL; index++)
    host.FailSysValue(index);
  // Must follow the loop, which also fails this index. The answer 2048 / 1024 = 2.0 shows that the
  // failures before it do not end the collection early.
  host.SetSysValue(QSV_MAXSHMEM, 2048); // the only one that still answers
  GetProcInfo();
  EXPECT_DOUBLE_EQ(Mem.SharedMem, 2.0);
  EXPECT_EQ(Mem.MaxVIOSessions, before.MaxVIOSessions);
  EXPECT_DOUBLE_EQ(Mem.TimerInterval, before.TimerInterval);
  EXPECT_DOUBLE_EQ(Mem.TotPhysMem, before.TotPhysMem);
  // The fixture's answer of 1 made this 1 / 1024, which is not zero, so a field cleared on failure
  // would be noticed.
  EXPECT_DOUBLE_EQ(Mem.PageSize, before.PageSize);
  EXPECT_STREQ(Mem.PriVariation, before.PriVariation);

  // At the first call a failing query leaves zero.
  std::memset(&Mem, 0, sizeof Mem);
  // The failures scripted above still stand, so this call meets a zeroed record with nothing to
  // fill these fields.
  GetProcInfo();
  EXPECT_EQ(Mem.MaxVIOSessions, 0u);
  EXPECT_EQ(Mem.TotPhysMem, 0.0);
  EXPECT_STREQ(Mem.PriVariation, "");
}

// Every field of want, compared with the record.
void ExpectMem(const MEM &want, const MEM &got) {
  EXPECT_EQ(got.MaxVIOSessions, want.MaxVIOSessions);
  EXPECT_EQ(got.MaxPMSessions, want.MaxPMSessions);
  EXPECT_EQ(got.MaxVDMSessions, want.MaxVDMSessions);
  // Compares up to the terminator, so bytes left behind a shorter text do not matter.
  EXPECT_STREQ(got.PriVariation, want.PriVariation);
  EXPECT_EQ(got.MaxWait, want.MaxWait);
  EXPECT_EQ(got.MinTime, want.MinTime);
  EXPECT_EQ(got.MaxTime, want.MaxTime);
  EXPECT_DOUBLE_EQ(got.TimerInterval, want.TimerInterval);
  EXPECT_DOUBLE_EQ(got.PageSize, want.PageSize);
  EXPECT_DOUBLE_EQ(got.TotPhysMem, want.TotPhysMem);
  EXPECT_DOUBLE_EQ(got.TotResMem, want.TotResMem);
  EXPECT_DOUBLE_EQ(got.AllProcMem, want.AllProcMem);
  EXPECT_DOUBLE_EQ(got.PerProcMem, want.PerProcMem);
  EXPECT_DOUBLE_EQ(got.SharedMem, want.SharedMem);
}

// One query fails, the one before it having answered: the failing query's
// field keeps what it held (zero at the first call, or an earlier value),
// not what that answer left in the buffer, and every other field takes its
// answer.
TEST_F(ProcInfoTest, FailedQueryLeavesOnlyItsField) {
  // Each step serves twice: as part of the script in which all queries answer, and in its turn as
  // the one that fails.
  struct Step {
    const char *name;
    ULONG index;
    uint64_t value;                          // what it gives when it succeeds
    // Copies the step's own field from the earlier record into the expected one. The lambdas below
    // capture nothing, so they convert to this plain function pointer.
    void (*keep)(MEM &want, const MEM &was); // its field as it was
  };
  // The rows stand in the order GetProcInfo asks, and no two values are equal. A leftover answer
  // therefore shows: if max wait fails, a stale buffer would give 5, the priority answer.
  const std::vector<Step> steps = {
      {"text sessions", QSV_MAX_TEXT_SESSIONS, 16,
       [](MEM &w, const MEM &o) { w.MaxVIOSessions = o.MaxVIOSessions; }},
      {"PM sessions", QSV_MAX_PM_SESSIONS, 12,
       [](MEM &w, const MEM &o) { w.MaxPMSessions = o.MaxPMSessions; }},
      {"VDM sessions", QSV_MAX_VDM_SESSIONS, 240,
       [](MEM &w, const MEM &o) { w.MaxVDMSessions = o.MaxVDMSessions; }},
      {"priority variation", QSV_DYN_PRI_VARIATION, 5,
       [](MEM &w, const MEM &o) { std::strcpy(w.PriVariation, o.PriVariation); }},
      {"max wait", QSV_MAX_WAIT, 3, [](MEM &w, const MEM &o) { w.MaxWait = o.MaxWait; }},
      {"min slice", QSV_MIN_SLICE, 32, [](MEM &w, const MEM &o) { w.MinTime = o.MinTime; }},
      {"max slice", QSV_MAX_SLICE, 248, [](MEM &w, const MEM &o) { w.MaxTime = o.MaxTime; }},
      {"timer interval", QSV_TIMER_INTERVAL, 310,
       [](MEM &w, const MEM &o) { w.TimerInterval = o.TimerInterval; }},
      {"page size", QSV_PAGE_SIZE, 4096, [](MEM &w, const MEM &o) { w.PageSize = o.PageSize; }},
      {"physical", QSV_TOTPHYSMEM, 16776704,
       [](MEM &w, const MEM &o) { w.TotPhysMem = o.TotPhysMem; }},
      {"resident", QSV_TOTRESMEM, 8ull << 30,
       [](MEM &w, const MEM &o) { w.TotResMem = o.TotResMem; }},
      {"public", QSV_TOTAVAILMEM, 1536, [](MEM &w, const MEM &o) { w.AllProcMem = o.AllProcMem; }},
      {"private", QSV_MAXPRMEM, 3ull << 30,
       [](MEM &w, const MEM &o) { w.PerProcMem = o.PerProcMem; }},
      {"shared", QSV_MAXSHMEM, 512, [](MEM &w, const MEM &o) { w.SharedMem = o.SharedMem; }},
  };
  // The record when every query answers.
  const MEM answered = {16,   12,  240,     "DYNAMIC", 3,   32,        248,
                        31.0, 4.0, 16383.5, 8388608.0, 1.5, 3145728.0, 0.5};
  // The record at the first call, and one left by an earlier call.
  const MEM zero = {};
  // Every field differs from its counterpart in answered, so a kept value cannot be mistaken for a
  // fresh one.
  const MEM earlier = {901,  902,  903,   "ABSOLUTE", 905,   906,   907,
                       90.8, 90.9, 910.0, 911.0,      912.0, 913.0, 914.0};

  for (const Step &failing : steps) {
    for (const MEM *was : {&zero, &earlier}) {
      SCOPED_TRACE(testing::Message()
                   << failing.name << " fails, " << (was == &zero ? "first call" : "later call"));
      // Scripts all answers again, which also undoes the failure set in the previous round.
      for (const Step &s : steps)
        host.SetSysValue(s.index, s.value);
      host.FailSysValue(failing.index);
      Mem = *was;
      // Covers the first query, which has no answer before it in this call: if it fails and the
      // buffer is used anyway, the session count becomes 4242.
      Buf = 4242; // an earlier query's answer
      GetProcInfo();
      MEM want = answered;
      failing.keep(want, *was);
      ExpectMem(want, Mem);
    }
  }
}

TEST_F(ProcInfoTest, QueryOrder) {
  // Comparing the whole list also rules out repeated or additional queries, not just a changed
  // order.
  GetProcInfo();
  EXPECT_EQ(host.IdsOf(ScriptedHost::Op::SysValue),
            (std::vector<ULONG>{QSV_MAX_TEXT_SESSIONS, QSV_MAX_PM_SESSIONS, QSV_MAX_VDM_SESSIONS,
                                QSV_DYN_PRI_VARIATION, QSV_MAX_WAIT, QSV_MIN_SLICE, QSV_MAX_SLICE,
                                QSV_TIMER_INTERVAL, QSV_PAGE_SIZE, QSV_TOTPHYSMEM, QSV_TOTRESMEM,
                                QSV_TOTAVAILMEM, QSV_MAXPRMEM, QSV_MAXSHMEM}));
}

} // namespace
