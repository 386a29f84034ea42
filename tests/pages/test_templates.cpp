// The four page dialog templates: every control with its id, class,
// position, size, text and style bits, in creation (and Tab) order; and
// the dialogs built from them by the window layer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <QWidget>

#include "pages/pages.h"
#include "pm/qt/notebook.h"
#include "pm/qt/text.h"
#include "pm/qt/windows.h"
#include "pm_session.h"
#include "pmwin.h"
#include "shell/shell.h"

namespace {

// Checks the dialog templates and icons held in the resource directory against tables written out
// by hand. Page1 to Page4 build the expected controls of one page each, and kPages ties each list
// to a dialog id, a title and a tab order. The Templates suite runs over these entries: some tests
// read the template data directly, while the last two load a real dialog with WinLoadDlg and
// question its windows. A change to a template therefore has to be made in the matching table too,
// in the same place in the order. The icon test stands apart and uses its own list of cases.
enum Kind { BUTTON, DEFBUTTON, ICON, LABEL, FRAME, FIELD, EDIT };
// Only labels and fields are checked for alignment; NONE marks the kinds whose style carries none.
// LEFT_VCENTRE has a meaning of its own for labels only.
enum Align { LEFT, RIGHT, CENTRE, LEFT_VCENTRE, NONE };

// One row of the expected tables. For an icon the text is "#" and the resource id, as in "#1901";
// for a frame it is empty.
struct Expect {
  ULONG id;
  Kind kind;
  std::string text;
  int x, y, cx, cy;
  Align align;
};

// The controls every page starts with.
std::vector<Expect> Common(ULONG idIcon) {
  // The icon has to stay third, because IconIsRegistered takes the item at index 2 as the page's
  // icon.
  return {{2, DEFBUTTON, "Cancel", 37, 6, 50, 14, NONE},
          {1001, BUTTON, "Help", 179, 6, 50, 14, NONE},
          {idIcon, ICON, "#" + std::to_string(idIcon), 279, 0, 21, 16, NONE}};
}

std::vector<Expect> Page1() {
  std::vector<Expect> v = Common(1901);
  // The rows stand in creation order, not sorted by id or position. They are compared with the
  // template index by index, so moving a row makes both it and its neighbours fail.
  std::vector<Expect> own = {
      {1006, LABEL, "CSD level:", 43, 150, 65, 8, LEFT},
      {1010, LABEL, "OS/2 Version:", 43, 162, 67, 8, LEFT},
      {1013, LABEL, "Kernel:", 44, 139, 32, 8, LEFT},
      {1008, LABEL, "Running for:", 43, 115, 50, 8, LEFT},
      {1011, LABEL, "Start-up drive:", 43, 103, 82, 8, LEFT},
      {1016, LABEL, "Co-processor:", 41, 81, 98, 8, LEFT},
      {1018, LABEL, "Ports:", 41, 58, 28, 8, LEFT},
      {1020, LABEL, "Floppy drives:", 41, 70, 73, 8, LEFT},
      {1023, LABEL, "Machine ID:", 41, 33, 53, 8, LEFT},
      {1005, FIELD, "IDT_OS2VER", 123, 162, 98, 8, LEFT},
      {1007, FIELD, "IDT_CSDLEVEL", 123, 150, 98, 8, LEFT},
      {1009, FIELD, "IDT_KERNELREV", 123, 138, 98, 8, LEFT},
      {1012, FIELD, "IDT_MINUTES", 123, 117, 59, 8, RIGHT},
      {1014, FIELD, "IDT_DRIVE", 123, 104, 14, 8, CENTRE},
      {1017, FIELD, "IDT_COPRO", 124, 82, 80, 8, LEFT},
      {1015, FIELD, "IDT_NUMSERPORTS", 124, 58, 11, 8, CENTRE},
      {1021, FIELD, "IDT_NUMDISKS", 124, 70, 11, 8, CENTRE},
      {1024, FIELD, "IDT_MACHINEID", 123, 33, 38, 8, LEFT},
      {1022, LABEL, "serial", 140, 58, 26, 8, LEFT},
      {1025, FIELD, "IDT_NUMPARPORTS", 171, 58, 11, 8, CENTRE},
      {1026, LABEL, "parallel", 189, 57, 33, 8, LEFT},
      {1027, FRAME, "", 37, 134, 192, 41, NONE},
      {1028, FRAME, "", 37, 99, 192, 31, NONE},
      {1029, FRAME, "", 37, 50, 192, 45, NONE},
      {1030, FRAME, "", 37, 29, 192, 18, NONE},
      {1031, LABEL, "minutes", 187, 117, 36, 8, LEFT},
  };
  v.insert(v.end(), own.begin(), own.end());
  return v;
}

std::vector<Expect> Page2() {
  std::vector<Expect> v = Common(2901);
  // 2027 and 2029 are EDIT where the other entry fields are FIELD: they must lack ES_READONLY, and
  // they are tab stops all the same.
  std::vector<Expect> own = {
      {2002, LABEL, "Sessions:", 35, 165, 41, 8, LEFT},
      {2005, LABEL, "Priority variation:", 35, 148, 78, 8, LEFT},
      {2006, LABEL, "Max. waiting time:", 35, 136, 83, 8, LEFT},
      {2007, LABEL, "Timeslice length:", 33, 124, 76, 8, LEFT},
      {2008, LABEL, "Timer interval:", 33, 112, 66, 8, LEFT},
      {2014, LABEL, "Physical memory:", 33, 94, 76, 8, LEFT},
      {2016, LABEL, "Resident Memory:", 33, 82, 77, 8, LEFT},
      {2018, LABEL, "Page size:", 34, 70, 46, 8, LEFT},
      {2021, LABEL, "Public memory:", 33, 56, 68, 8, LEFT},
      {2022, LABEL, "Private memory:", 34, 44, 70, 8, LEFT},
      {2023, LABEL, "Shared memory:", 33, 33, 69, 8, LEFT},
      {2024, FIELD, "IDT_TOTMEM", 135, 55, 91, 8, RIGHT},
      {2025, FIELD, "IDT_PRIVMEM", 135, 43, 91, 8, RIGHT},
      {2026, FIELD, "IDT_SHAREDMEM", 135, 31, 91, 8, RIGHT},
      {2004, FIELD, "IDT_VIOSESSIONS", 87, 166, 19, 8, CENTRE},
      {2009, FIELD, "IDT_PRIORVAR", 135, 147, 91, 8, LEFT},
      {2010, FIELD, "IDT_MAXWAIT", 135, 135, 91, 8, RIGHT},
      {2011, FIELD, "IDT_TIMESLICE", 135, 123, 91, 8, RIGHT},
      {2013, FIELD, "IDT_TIMEINT", 135, 111, 91, 8, RIGHT},
      {2015, FIELD, "IDT_PHYSMEM", 135, 92, 91, 8, RIGHT},
      {2017, FIELD, "IDT_RESMEM", 135, 80, 91, 8, RIGHT},
      {2019, FIELD, "IDT_PAGESIZE", 135, 68, 91, 8, RIGHT},
      {2020, LABEL, "PM", 158, 166, 17, 8, LEFT},
      {2027, EDIT, "IDT_PMSESSIONS", 133, 166, 19, 8, CENTRE},
      {2028, LABEL, "VDM", 208, 166, 24, 8, LEFT},
      {2029, EDIT, "IDT_VDMSESSIONS", 184, 166, 19, 8, CENTRE},
      {2030, FRAME, "", 30, 162, 206, 17, NONE},
      {2031, FRAME, "", 29, 107, 207, 52, NONE},
      {2032, FRAME, "", 29, 27, 206, 77, NONE},
      {2033, LABEL, "VIO", 109, 166, 20, 8, LEFT},
  };
  v.insert(v.end(), own.begin(), own.end());
  return v;
}

std::vector<Expect> Page3() {
  std::vector<Expect> v = Common(3911);
  // The heading has the id 3100 and the first column's ids start at 3101, so the two never
  // collide.
  v.push_back({3100, LABEL, "Drive / Label     FSD     Total KB   Avail KB   SpU  BpS", 16, 179,
               255, 8, LEFT});
  for (int r = 1; r <= 16; r++) {
    // Presentation Manager measures y from the bottom, so lower rows have smaller values: row 1 is
    // at 167, row 16 at 32.
    int y = 176 - 9 * r;
    // Some rows differ from the rest in alignment and are expected exactly so: labels 3201 and
    // 3202 are also centred vertically, 3308 is right-aligned and 3508 left-aligned.
    Align label = r <= 2 ? LEFT_VCENTRE : LEFT;
    Align driver = r == 8 ? RIGHT : LEFT;
    Align avail = r == 8 ? LEFT : RIGHT;
    // An id is the column's base plus the row, so 3405 is the fourth column of row 5. The casts
    // are needed because a brace initialiser does not allow an int variable to narrow to ULONG.
    std::vector<Expect> row = {
        {ULONG(3100 + r), LABEL, "", 16, y, 11, 8, LEFT},
        {ULONG(3200 + r), LABEL, "", 33, y, 52, 8, label},
        {ULONG(3300 + r), LABEL, "", 91, y, 32, 8, driver},
        {ULONG(3400 + r), LABEL, "", 129, y, 43, 8, RIGHT},
        {ULONG(3500 + r), LABEL, "", 178, y, 43, 8, avail},
        {ULONG(3600 + r), LABEL, "", 229, y, 11, 8, LEFT},
        {ULONG(3700 + r), LABEL, "", 248, y, 24, 8, LEFT},
    };
    v.insert(v.end(), row.begin(), row.end());
  }
  v.push_back({3001, FRAME, "", 0, 178, 299, 10, NONE});
  return v;
}

std::vector<Expect> Page4() {
  // The rows are listed because their spacing is uneven: the first two steps are 8 units, the
  // later ones 9, so no single formula gives them.
  static const int Y[16] = {167, 159, 151, 142, 133, 124, 115, 106, 97, 88, 79, 70, 61, 52, 43, 34};
  std::vector<Expect> v = Common(4901);
  v.push_back({3100, LABEL, "Drive / Label     FSD  Remote Name            Total KB   Avail KB", 4,
               180, 293, 8, LEFT});
  for (int r = 1; r <= 16; r++) {
    int y = Y[r - 1];
    // The 4600 column is created between 4300 and 4400, so the ids do not rise along a row. Row 11
    // has a narrower third column, 21 units instead of 26.
    std::vector<Expect> row = {
        {ULONG(4100 + r), LABEL, "", 4, y, 11, 8, LEFT},
        {ULONG(4200 + r), LABEL, "", 19, y, 52, 8, LEFT},
        {ULONG(4300 + r), LABEL, "", 72, y, r == 11 ? 21 : 26, 8, LEFT},
        {ULONG(4600 + r), LABEL, "", 101, y, 102, 8, LEFT},
        {ULONG(4400 + r), LABEL, "", 207, y, 43, 8, RIGHT},
        {ULONG(4500 + r), LABEL, "", 254, y, 43, 8, RIGHT},
    };
    v.insert(v.end(), row.begin(), row.end());
  }
  v.push_back({4001, FRAME, "", 0, 179, 300, 10, NONE});
  return v;
}

struct PageCase {
  ULONG idDlg;
  const char *title;
  // A function rather than a finished list, so the expected controls are built anew whenever a
  // test calls it.
  std::vector<Expect> (*controls)();
  // Kept apart from the control list, so that the template's tab stop bits and the focus chain of
  // the loaded dialog are both checked against the same ids.
  std::vector<ULONG> tabOrder;
};

// The position in this array gives the test its name: the first entry runs as Page1, so a page
// inserted in the middle renames those after it.
const PageCase kPages[] = {
    {1000, "System", Page1, {2, 1001, 1005, 1007, 1009, 1012, 1014, 1017, 1015, 1021, 1024, 1025}},
    {2000,
     "OS",
     Page2,
     {2, 1001, 2024, 2025, 2026, 2004, 2009, 2010, 2011, 2013, 2015, 2017, 2019, 2027, 2029}},
    {3000, "Local Drives", Page3, {2, 1001}},
    {4000, "Remote Drives", Page4, {2, 1001}},
};

// Returns a pointer into the directory itself, or null if no dialog has the id; the tests assert
// on that before they read through it.
const DLGTEMPLATEDEF *FindDialog(ULONG id) {
  for (ULONG i = 0; i < ResourceDirectory.cDialogs; i++)
    if (ResourceDirectory.pDialogs[i].id == id)
      return &ResourceDirectory.pDialogs[i];
  return nullptr;
}

// The class and style a control of a kind must have; alignment bits
// checked separately.
void CheckKind(const DLGITEMDEF &it, const Expect &e) {
  const ULONG vis = WS_VISIBLE;
  switch (e.kind) {
  case DEFBUTTON:
  case BUTTON:
    EXPECT_EQ(it.pszClass, WC_BUTTON);
    // Styles are compared whole here and below, so a surplus bit fails just as a missing one does.
    EXPECT_EQ(it.flStyle,
              BS_PUSHBUTTON | (e.kind == DEFBUTTON ? BS_DEFAULT : 0UL) | vis | WS_TABSTOP);
    break;
  case ICON:
    EXPECT_EQ(it.pszClass, WC_STATIC);
    EXPECT_EQ(it.flStyle, SS_ICON | vis | WS_GROUP);
    break;
  case FRAME:
    EXPECT_EQ(it.pszClass, WC_STATIC);
    EXPECT_EQ(it.flStyle, SS_FGNDFRAME | vis | WS_GROUP);
    break;
  case LABEL: {
    EXPECT_EQ(it.pszClass, WC_STATIC);
    // Static controls carry WS_GROUP and no WS_TABSTOP, which is why labels, icons and frames do
    // not appear in any tabOrder.
    ULONG align = e.align == RIGHT          ? DT_RIGHT
                  : e.align == CENTRE       ? DT_CENTER
                  : e.align == LEFT_VCENTRE ? (DT_LEFT | DT_VCENTER)
                                            : DT_LEFT;
    EXPECT_EQ(it.flStyle, SS_TEXT | align | vis | WS_GROUP);
    break;
  }
  case FIELD:
  case EDIT: {
    EXPECT_EQ(it.pszClass, WC_ENTRYFIELD);
    ULONG align = e.align == RIGHT ? ES_RIGHT : e.align == CENTRE ? ES_CENTER : ES_LEFT;
    EXPECT_EQ(it.flStyle, (e.kind == FIELD ? ES_READONLY : 0UL) | ES_MARGIN | ES_AUTOSCROLL |
                              align | vis | WS_TABSTOP);
    break;
  }
  }
}

class Templates : public ::testing::TestWithParam<PageCase> {};

TEST_P(Templates, DialogFrame) {
  const PageCase &pc = GetParam();
  const DLGTEMPLATEDEF *d = FindDialog(pc.idDlg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->codePage, 850u);
  EXPECT_STREQ(d->pszTitle, pc.title);
  EXPECT_EQ(d->flStyle, WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN); // not visible
  EXPECT_EQ(d->flCreateFlags, 0u);
  EXPECT_EQ(d->x, 0);
  EXPECT_EQ(d->y, 0);
  EXPECT_EQ(d->cx, 300);
  EXPECT_EQ(d->cy, 190);
}

TEST_P(Templates, ControlsInCreationOrder) {
  const PageCase &pc = GetParam();
  const DLGTEMPLATEDEF *d = FindDialog(pc.idDlg);
  ASSERT_NE(d, nullptr);
  std::vector<Expect> want = pc.controls();
  // This must stop the test on a mismatch, since the loop below indexes pItems by the length of
  // the expected list.
  ASSERT_EQ(d->cItems, want.size());
  for (size_t i = 0; i < want.size(); i++) {
    const DLGITEMDEF &it = d->pItems[i];
    const Expect &e = want[i];
    SCOPED_TRACE("control #" + std::to_string(i) + ", id " + std::to_string(e.id));
    EXPECT_EQ(it.id, e.id);
    // A null text becomes "(null)", both because a std::string cannot be made from null and so
    // that it differs from an expected empty text.
    EXPECT_EQ(std::string(it.pszText ? it.pszText : "(null)"), e.text);
    EXPECT_EQ(it.x, e.x);
    EXPECT_EQ(it.y, e.y);
    EXPECT_EQ(it.cx, e.cx);
    EXPECT_EQ(it.cy, e.cy);
    CheckKind(it, e);
    // only the drives pages' headings are laid out in character cells,
    // 4.5 units wide, so that their words stand over the columns
    bool heading = (pc.idDlg == 3000 || pc.idDlg == 4000) && e.id == 3100;
    // Here, unlike the text above, null and empty count as the same: no presentation parameters.
    EXPECT_EQ(std::string(it.pszPresParam ? it.pszPresParam : ""), heading ? "columns 4.5" : "");
  }
}

TEST_P(Templates, TabOrder) {
  const PageCase &pc = GetParam();
  const DLGTEMPLATEDEF *d = FindDialog(pc.idDlg);
  ASSERT_NE(d, nullptr);
  std::vector<ULONG> order;
  for (ULONG i = 0; i < d->cItems; i++)
    if (d->pItems[i].flStyle & WS_TABSTOP)
      order.push_back(d->pItems[i].id);
  EXPECT_EQ(order, pc.tabOrder);
}

TEST_P(Templates, IconIsRegistered) {
  const PageCase &pc = GetParam();
  const DLGTEMPLATEDEF *d = FindDialog(pc.idDlg);
  ASSERT_NE(d, nullptr);
  ULONG idIcon = d->pItems[2].id;
  bool found = false;
  for (ULONG i = 0; i < ResourceDirectory.cIcons; i++)
    if (ResourceDirectory.pIcons[i].id == idIcon)
      found = true;
  EXPECT_TRUE(found) << "icon " << idIcon;
}

// Leaves every message to the default handling, so no page code runs and the texts found are those
// the template gave.
MRESULT PlainDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// The dialog built from the template holds every control with its text.
TEST_P(Templates, LoadedDialogHasEveryControl) {
  const PageCase &pc = GetParam();
  TestHab();
  HWND hwndDlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainDlgProc, NULLHANDLE, pc.idDlg, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  for (const Expect &e : pc.controls()) {
    SCOPED_TRACE("id " + std::to_string(e.id));
    HWND h = WinWindowFromID(hwndDlg, e.id);
    ASSERT_NE(h, NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(h, QWS_ID), e.id);
    // An icon's text names its resource and a frame has none, so neither is compared.
    if (e.kind != ICON && e.kind != FRAME) {
      EXPECT_EQ(ItemText(hwndDlg, e.id), e.text);
    }
  }
  WinDestroyWindow(hwndDlg);
}

// Tab moves through the tab stops in template order, starting over after
// the last one.
TEST_P(Templates, TabKeyOrder) {
  const PageCase &pc = GetParam();
  TestHab();
  HWND hwndDlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, PlainDlgProc, NULLHANDLE, pc.idDlg, NULL);
  ASSERT_NE(hwndDlg, NULLHANDLE);
  QWidget *dlg = PmFind(hwndDlg)->w;
  dlg->show();
  std::vector<ULONG> order;
  QWidget *w = PmFind(WinWindowFromID(hwndDlg, pc.tabOrder[0]))->w;
  // Takes one step more than there are tab stops, to record the return to the start: for stops 2
  // and 1001 the result is 2, 1001, 2.
  for (size_t i = 0; i <= pc.tabOrder.size() && w; i++) {
    PMWND *pw = PmFromWidget(w);
    // A widget that stands for no window is recorded as 0, which is no control's id, so it shows
    // up as a mismatch.
    order.push_back(pw ? pw->id : 0);
    // Qt's focus chain is a ring that can also hold widgets outside the dialog and ones that Tab
    // does not reach; these are passed over, as the Tab key would do.
    do
      w = w->nextInFocusChain();
    while (w && !(dlg->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()));
  }
  std::vector<ULONG> want = pc.tabOrder;
  want.push_back(pc.tabOrder[0]);
  EXPECT_EQ(order, want);
  WinDestroyWindow(hwndDlg);
}

INSTANTIATE_TEST_SUITE_P(Pages, Templates, ::testing::ValuesIn(kPages),
                         [](const auto &info) { return "Page" + std::to_string(info.index + 1); });

// Parses "W H NCOLOURS CPP" of an XPM image.
struct XpmHeader {
  // The zeros matter if the header parses only in part: the fields not read stay 0 and fail the
  // size and colour checks.
  int w = 0, h = 0, colours = 0, cpp = 0;
};
XpmHeader Header(const char *const *xpm) {
  XpmHeader hd;
  sscanf(xpm[0], "%d %d %d %d", &hd.w, &hd.h, &hd.colours, &hd.cpp);
  return hd;
}

struct IconCase {
  ULONG id;
  // The images are in the order the icon stores them, as they are matched by index.
  std::vector<std::pair<int, int>> images; // size, most colours (besides None)
};

TEST(Icons, SizesColoursAndTransparentBackground) {
  const IconCase cases[] = {
      {1, {{64, 16}}},
      {1901, {{32, 16}}},
      {2901, {{32, 16}, {16, 2}, {20, 2}, {32, 2}, {40, 16}}},
      {3911, {{32, 16}, {16, 2}}},
      {4901, {{32, 16}}},
  };
  // A new icon in the directory fails here until it is given a case above.
  ASSERT_EQ(ResourceDirectory.cIcons, 5u);
  for (const IconCase &ic : cases) {
    SCOPED_TRACE("icon " + std::to_string(ic.id));
    const ICONDEF *icon = nullptr;
    for (ULONG i = 0; i < ResourceDirectory.cIcons; i++)
      if (ResourceDirectory.pIcons[i].id == ic.id)
        icon = &ResourceDirectory.pIcons[i];
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->cImages, ic.images.size());
    for (size_t k = 0; k < ic.images.size(); k++) {
      SCOPED_TRACE("image " + std::to_string(k));
      // An XPM is an array of strings: the header, one line for each colour, then one for each
      // pixel row.
      const char *const *xpm = icon->apImages[k];
      XpmHeader hd = Header(xpm);
      EXPECT_EQ(hd.w, ic.images[k].first);
      EXPECT_EQ(hd.h, ic.images[k].first);
      // One character per pixel is what lets the corner checks below use a column number as a
      // string index.
      EXPECT_EQ(hd.cpp, 1);
      // One entry is taken off for None, so a 16-colour image may have up to 17 entries. With the
      // lower bound on the next line, a 2-colour image must have exactly 3.
      EXPECT_LE(hd.colours - 1, ic.images[k].second);
      EXPECT_GE(hd.colours - 1, 2);
      bool transparent = false;
      for (int c = 1; c <= hd.colours; c++)
        if (strstr(xpm[c], "None"))
          transparent = true;
      EXPECT_TRUE(transparent);
      // the corners are background
      const char *first = xpm[1 + hd.colours];
      // The last pixel row: with 17 colours and 32 rows, the rows run from index 18 to index 49.
      const char *last = xpm[hd.colours + hd.h];
      EXPECT_EQ(first[0], ' ');
      EXPECT_EQ(last[hd.w - 1], ' ');
      EXPECT_EQ((int)strlen(last), hd.w);
    }
  }
}

} // namespace
