// The four page dialog templates, as a resource compiler would bind them.
//
// Positions and sizes in dialog units, x and y of the lower left corner.
// Controls stand in creation order, which is also the Tab order among the
// tab stops: Cancel, Help, the page icon, then the page's own controls.
#include "resources/dialogs.h"
#include "pmwin.h"
#include "resources/resid.h"

// clang-format off
#define DLG_STYLE (WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN)

// Expands to two items joined by a comma, with none at the end, so a table writes it like one
// ordinary entry. Each page table starts with it, which puts Cancel and Help at the same place and
// first in the Tab order on the four pages. BS_DEFAULT belongs to Cancel alone.
#define PUSHBUTTONS                                                                       \
  {WC_BUTTON, DID_CANCEL, "Cancel", BS_PUSHBUTTON | BS_DEFAULT | WS_VISIBLE | WS_TABSTOP,  \
   37, 6, 50, 14},                                                                        \
  {WC_BUTTON, IDB_HELP, "Help", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 179, 6, 50, 14}

// The text gives the icon resource as "#" and its decimal number, so it has to agree with the id
// beside it: IDI_PAGE3 is 3911 and goes with "#3911". Changing a number in resid.h means changing
// the string too. The icon ends at x = 279 + 21 = 300, the dialog's right edge.
#define ICON(id, text) {WC_STATIC, id, text, SS_ICON | WS_VISIBLE | WS_GROUP, 279, 0, 21, 16}

// a label: static text, top-aligned unless told otherwise
#define LABEL(id, text, x, y, cx, cy, align)                                             \
  {WC_STATIC, id, text, SS_TEXT | (align) | WS_VISIBLE | WS_GROUP, x, y, cx, cy}
// Has no WS_TABSTOP, so Tab passes over labels and where they stand in a table does not alter the
// Tab order.
#define LTEXT(id, text, x, y, cx, cy) LABEL(id, text, x, y, cx, cy, DT_LEFT | DT_TOP)

// a frame drawn in the foreground colour around a group of rows
#define FRAME(id, x, y, cx, cy)                                                           \
  {WC_STATIC, id, "", SS_FGNDFRAME | WS_VISIBLE | WS_GROUP, x, y, cx, cy}

// a value field: a read-only entry field, its name as the initial text
#define ENTRY_STYLE (ES_MARGIN | ES_AUTOSCROLL | WS_VISIBLE | WS_TABSTOP)
// The name is only the text shown until the field is filled; a field that nothing fills keeps
// showing it. Read-only fields are still tab stops, so the keyboard can reach each value.
#define FIELD(id, name, x, y, cx, cy, align)                                             \
  {WC_ENTRYFIELD, id, name, ES_READONLY | ENTRY_STYLE | (align), x, y, cx, cy}
// Differs from FIELD only in lacking ES_READONLY, so the user can type into it.
#define EDIT(id, name, x, y, cx, cy, align)                                              \
  {WC_ENTRYFIELD, id, name, ENTRY_STYLE | (align), x, y, cx, cy}

// the heading over a drive grid: its words stand over the columns when its
// characters are laid out HEADING_CELL units apart
#define HEADING(id, text, x, y, cx, cy)                                                  \
  {WC_STATIC, id, text, SS_TEXT | DT_LEFT | DT_TOP | WS_VISIBLE | WS_GROUP, x, y, cx, cy, \
   PP_COLUMNS(HEADING_CELL)}

// an empty grid cell, 8 units high
#define CELL(id, x, y, cx, align) LABEL(id, "", x, y, cx, 8, align)

// From here to the end of the file the preprocessor replaces these short names wherever they stand
// alone, so an include has to stay above them.
#define L (DT_LEFT | DT_TOP)
// Right alignment lines up the last digits of the figures in a column.
#define R (DT_RIGHT | DT_TOP)
#define LV (DT_LEFT | DT_VCENTER)

// A label and its value are tied by position alone, their y at most two units apart. Tab follows
// the table, not the screen: from the serial count (1015) it goes up to the floppy drives (1021),
// down to the machine id (1024), and only then to the parallel count (1025).
static const DLGITEMDEF Page1Items[] = {
  PUSHBUTTONS,
  ICON(IDI_PAGE1, "#1901"),
  LTEXT(1006, "CSD level:", 43, 150, 65, 8),
  LTEXT(1010, "OS/2 Version:", 43, 162, 67, 8),
  LTEXT(1013, "Kernel:", 44, 139, 32, 8),
  LTEXT(1008, "Running for:", 43, 115, 50, 8),
  LTEXT(1011, "Start-up drive:", 43, 103, 82, 8),
  LTEXT(1016, "Co-processor:", 41, 81, 98, 8),
  LTEXT(1018, "Ports:", 41, 58, 28, 8),
  LTEXT(1020, "Floppy drives:", 41, 70, 73, 8),
  LTEXT(1023, "Machine ID:", 41, 33, 53, 8),
  FIELD(1005, "IDT_OS2VER", 123, 162, 98, 8, ES_LEFT),
  FIELD(1007, "IDT_CSDLEVEL", 123, 150, 98, 8, ES_LEFT),
  FIELD(1009, "IDT_KERNELREV", 123, 138, 98, 8, ES_LEFT),
  FIELD(1012, "IDT_MINUTES", 123, 117, 59, 8, ES_RIGHT),
  FIELD(1014, "IDT_DRIVE", 123, 104, 14, 8, ES_CENTER),
  FIELD(1017, "IDT_COPRO", 124, 82, 80, 8, ES_LEFT),
  FIELD(1015, "IDT_NUMSERPORTS", 124, 58, 11, 8, ES_CENTER),
  FIELD(1021, "IDT_NUMDISKS", 124, 70, 11, 8, ES_CENTER),
  FIELD(1024, "IDT_MACHINEID", 123, 33, 38, 8, ES_LEFT),
  LTEXT(1022, "serial", 140, 58, 26, 8),
  FIELD(1025, "IDT_NUMPARPORTS", 171, 58, 11, 8, ES_CENTER),
  LTEXT(1026, "parallel", 189, 57, 33, 8),
  FRAME(1027, 37, 134, 192, 41),
  FRAME(1028, 37, 99, 192, 31),
  FRAME(1029, 37, 50, 192, 45),
  FRAME(1030, 37, 29, 192, 18),
  LTEXT(1031, "minutes", 187, 117, 36, 8),
};

// Tab reaches the three memory fields at the bottom (2024 to 2026) before the session count at the
// top. The sessions row holds three counts, each with its kind to its right: the field at x = 87
// is 19 wide and ends at 106, and "VIO" starts at 109.
static const DLGITEMDEF Page2Items[] = {
  PUSHBUTTONS,
  ICON(IDI_PAGE2, "#2901"),
  LTEXT(2002, "Sessions:", 35, 165, 41, 8),
  LTEXT(2005, "Priority variation:", 35, 148, 78, 8),
  LTEXT(2006, "Max. waiting time:", 35, 136, 83, 8),
  LTEXT(2007, "Timeslice length:", 33, 124, 76, 8),
  LTEXT(2008, "Timer interval:", 33, 112, 66, 8),
  LTEXT(2014, "Physical memory:", 33, 94, 76, 8),
  LTEXT(2016, "Resident Memory:", 33, 82, 77, 8),
  LTEXT(2018, "Page size:", 34, 70, 46, 8),
  LTEXT(2021, "Public memory:", 33, 56, 68, 8),
  LTEXT(2022, "Private memory:", 34, 44, 70, 8),
  LTEXT(2023, "Shared memory:", 33, 33, 69, 8),
  FIELD(2024, "IDT_TOTMEM", 135, 55, 91, 8, ES_RIGHT),
  FIELD(2025, "IDT_PRIVMEM", 135, 43, 91, 8, ES_RIGHT),
  FIELD(2026, "IDT_SHAREDMEM", 135, 31, 91, 8, ES_RIGHT),
  FIELD(2004, "IDT_VIOSESSIONS", 87, 166, 19, 8, ES_CENTER),
  FIELD(2009, "IDT_PRIORVAR", 135, 147, 91, 8, ES_LEFT),
  FIELD(2010, "IDT_MAXWAIT", 135, 135, 91, 8, ES_RIGHT),
  FIELD(2011, "IDT_TIMESLICE", 135, 123, 91, 8, ES_RIGHT),
  FIELD(2013, "IDT_TIMEINT", 135, 111, 91, 8, ES_RIGHT),
  FIELD(2015, "IDT_PHYSMEM", 135, 92, 91, 8, ES_RIGHT),
  FIELD(2017, "IDT_RESMEM", 135, 80, 91, 8, ES_RIGHT),
  FIELD(2019, "IDT_PAGESIZE", 135, 68, 91, 8, ES_RIGHT),
  LTEXT(2020, "PM", 158, 166, 17, 8),
  EDIT(2027, "IDT_PMSESSIONS", 133, 166, 19, 8, ES_CENTER),
  LTEXT(2028, "VDM", 208, 166, 24, 8),
  EDIT(2029, "IDT_VDMSESSIONS", 184, 166, 19, 8, ES_CENTER),
  FRAME(2030, 30, 162, 206, 17),
  FRAME(2031, 29, 107, 207, 52),
  FRAME(2032, 29, 27, 206, 77),
  LTEXT(2033, "VIO", 109, 166, 20, 8),
};

// Local drives grid: row r at y = 176 - 9r; cells drive, label, driver,
// total, available, sectors per unit, bytes per sector.
#define LOCAL_ROW(r, alLabel, alDriver, alAvail)                                         \
  CELL(3100 + (r), 16, 176 - 9 * (r), 11, L),                                             \
  CELL(3200 + (r), 33, 176 - 9 * (r), 52, alLabel),                                       \
  CELL(3300 + (r), 91, 176 - 9 * (r), 32, alDriver),                                      \
  CELL(3400 + (r), 129, 176 - 9 * (r), 43, R),                                            \
  CELL(3500 + (r), 178, 176 - 9 * (r), 43, alAvail),                                      \
  CELL(3600 + (r), 229, 176 - 9 * (r), 11, L),                                            \
  CELL(3700 + (r), 248, 176 - 9 * (r), 24, L)

// Rows count from 1 because row 0 would give its drive cell the id 3100, which is IDT_HEADING. Row
// 1 lies at y = 167 and row 16 at 32, above the buttons, which end at 20. The spaces in the
// heading place its words: "Total KB" starts at character 26, so at 16 + 26 * 4.5 = 133, inside
// the column that runs from 129 to 172.
static const DLGITEMDEF Page3Items[] = {
  PUSHBUTTONS,
  ICON(IDI_PAGE3, "#3911"),
  HEADING(IDT_HEADING, "Drive / Label     FSD     Total KB   Avail KB   SpU  BpS", 16, 179, 255, 8),
  LOCAL_ROW(1, LV, L, R),
  LOCAL_ROW(2, LV, L, R),
  LOCAL_ROW(3, L, L, R),
  LOCAL_ROW(4, L, L, R),
  LOCAL_ROW(5, L, L, R),
  LOCAL_ROW(6, L, L, R),
  LOCAL_ROW(7, L, L, R),
  LOCAL_ROW(8, L, R, L),
  LOCAL_ROW(9, L, L, R),
  LOCAL_ROW(10, L, L, R),
  LOCAL_ROW(11, L, L, R),
  LOCAL_ROW(12, L, L, R),
  LOCAL_ROW(13, L, L, R),
  LOCAL_ROW(14, L, L, R),
  LOCAL_ROW(15, L, L, R),
  LOCAL_ROW(16, L, L, R),
  FRAME(3001, 0, 178, 299, 10),
};

// Remote drives grid: cells drive, label, driver, remote name, total,
// available.
#define REMOTE_ROW(r, y, cxDriver)                                                       \
  CELL(4100 + (r), 4, y, 11, L),                                                          \
  CELL(4200 + (r), 19, y, 52, L),                                                         \
  CELL(4300 + (r), 72, y, cxDriver, L),                                                   \
  CELL(4600 + (r), 101, y, 102, L),                                                       \
  CELL(4400 + (r), 207, y, 43, R),                                                        \
  CELL(4500 + (r), 254, y, 43, R)

// The y values are written out because the step varies: 8 units between the first three rows, then
// 9. The last column ends at x = 297, over the icon's place, so rows have to stay above y = 16;
// the lowest is at 34. Ids do not follow the columns: the remote name (4600 + r) stands before the
// total (4400 + r).
static const DLGITEMDEF Page4Items[] = {
  PUSHBUTTONS,
  ICON(IDI_PAGE4, "#4901"),
  HEADING(IDT_HEADING, "Drive / Label     FSD  Remote Name            Total KB   Avail KB", 4, 180, 293, 8),
  REMOTE_ROW(1, 167, 26),
  REMOTE_ROW(2, 159, 26),
  REMOTE_ROW(3, 151, 26),
  REMOTE_ROW(4, 142, 26),
  REMOTE_ROW(5, 133, 26),
  REMOTE_ROW(6, 124, 26),
  REMOTE_ROW(7, 115, 26),
  REMOTE_ROW(8, 106, 26),
  REMOTE_ROW(9, 97, 26),
  REMOTE_ROW(10, 88, 26),
  REMOTE_ROW(11, 79, 21),
  REMOTE_ROW(12, 70, 26),
  REMOTE_ROW(13, 61, 26),
  REMOTE_ROW(14, 52, 26),
  REMOTE_ROW(15, 43, 26),
  REMOTE_ROW(16, 34, 26),
  FRAME(4001, 0, 179, 300, 10),
};

// Works on a true array only; a pointer would compile and give a wrong count. Macros that expand
// to several items are counted in full: Page3Items has 2 buttons, icon, heading, 16 * 7 cells and
// a frame, 117 in all.
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

// The number of entries is repeated in dialogs.h and in ResourceDirectory, and the ids are those
// nbpage loads by, so a new page touches them all. The extern declaration in dialogs.h gives this
// const array external linkage; without that include it would be local to this file. DLG_STYLE has
// no WS_VISIBLE, so a template does not itself ask for its dialog to be shown.
const DLGTEMPLATEDEF PageDialogs[4] = {
  {IDD_PAGE1, 850, "System", DLG_STYLE, 0, 0, 0, 300, 190, COUNT(Page1Items), Page1Items},
  {IDD_PAGE2, 850, "OS", DLG_STYLE, 0, 0, 0, 300, 190, COUNT(Page2Items), Page2Items},
  {IDD_PAGE3, 850, "Local Drives", DLG_STYLE, 0, 0, 0, 300, 190, COUNT(Page3Items), Page3Items},
  {IDD_PAGE4, 850, "Remote Drives", DLG_STYLE, 0, 0, 0, 300, 190, COUNT(Page4Items), Page4Items},
};
// clang-format on
