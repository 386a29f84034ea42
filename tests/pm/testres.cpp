// The test program's own resources: small dialog templates and icons.
#include "testres.h"
#include "pmwin.h"

// clang-format off
static const char *const xpmMain16[] = {
  "16 16 2 1",
  ". c None",
  "# c #10ef28",
  "................",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  ".##############.",
  ".#.#.#.#.#.#.#..",
  "................"};
// The header "32 32 16 1" gives width, height, number of colours and characters per pixel, so 16
// colour lines and 32 rows of 32 characters must follow it, 49 strings in all. Nothing in the
// array marks its end: a row removed or shortened without a matching header could send a reader
// past the data. The dot is transparent; it forms the outer ring but also occurs inside the
// picture.
static const char *const xpmMain32[] = {
  "32 32 16 1",
  ". c None",
  "# c #10ef28",
  "a c #20df50",
  "b c #30cf78",
  "c c #40bfa0",
  "d c #50afc8",
  "e c #609ff0",
  "f c #708f18",
  "g c #807f40",
  "h c #906f68",
  "i c #a05f90",
  "j c #b04fb8",
  "k c #c03fe0",
  "l c #d02f08",
  "m c #e01f30",
  "n c #f00f58",
  "................................",
  ".bdfhjln#bdfhjln#bdfhjln#bdfhjl.",
  ".dgjm#cfil.behknadgjm#cfil.behk.",
  ".fjnbfjnbfjnbfjnbfjnbfjnbfjnbfj.",
  ".hmbglafk#ej.dinchmbglafk#ej.di.",
  ".j#flbhndj#flbhndj#flbhndj#flbh.",
  ".lcjah.fmdkbi#gnelcjah.fmdkbi#g.",
  ".nfnfnfnfnfnfnfnfnfnfnfnfnfnfnf.",
  ".#ibkdmf.hajcleng#ibkdmf.hajcle.",
  ".blf#jdnhblf#jdnhblf#jdnhblf#jd.",
  ".d.je#kfalgbmhcnid.je#kfalgbmhc.",
  ".fbnjfbnjfbnjfbnjfbnjfbnjfbnjfb.",
  ".heb.lifc#mjgdankheb.lifc#mjgda.",
  ".jhfdb#nljhfdb#nljhfdb#nljhfdb#.",
  ".lkjihgfedcba#.nmlkjihgfedcba#..",
  ".nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.",
  ".#abcdefghijklmn.#abcdefghijklm.",
  ".bdfhjln#bdfhjln#bdfhjln#bdfhjl.",
  ".dgjm#cfil.behknadgjm#cfil.behk.",
  ".fjnbfjnbfjnbfjnbfjnbfjnbfjnbfj.",
  ".hmbglafk#ej.dinchmbglafk#ej.di.",
  ".j#flbhndj#flbhndj#flbhndj#flbh.",
  ".lcjah.fmdkbi#gnelcjah.fmdkbi#g.",
  ".nfnfnfnfnfnfnfnfnfnfnfnfnfnfnf.",
  ".#ibkdmf.hajcleng#ibkdmf.hajcle.",
  ".blf#jdnhblf#jdnhblf#jdnhblf#jd.",
  ".d.je#kfalgbmhcnid.je#kfalgbmhc.",
  ".fbnjfbnjfbnjfbnjfbnjfbnjfbnjfb.",
  ".heb.lifc#mjgdankheb.lifc#mjgda.",
  ".jhfdb#nljhfdb#nljhfdb#nljhfdb#.",
  ".lkjihgfedcba#.nmlkjihgfedcba#..",
  "................................"};
// One header, 2 colour lines and 20 rows make 23 strings. The green is the same as in xpmMain16,
// so colour alone does not tell the two small images apart; their size does, with solid rows of 18
// pixels here against 14 there.
static const char *const xpmPage20[] = {
  "20 20 2 1",
  ". c None",
  "# c #10ef28",
  "....................",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  ".##################.",
  ".#.#.#.#.#.#.#.#.#..",
  "...................."};
// clang-format on

static const char *const *const apMain[] = {xpmMain16, xpmMain32};
// the page icon's large image is the main icon's
static const char *const *const apPage[] = {xpmPage20, xpmMain32};

// The 2 is the length of apMain and of apPage, written by hand, so adding or removing an image
// means changing it here as well. Both sets run from small to large, 16 then 32 and 20 then 32,
// and because they share xpmMain32 a change to that image shows in both icons.
static const ICONDEF Icons[] = {
    {TID_MAINICON, 2, apMain},
    {TID_PAGEICON, 2, apPage},
};

// Controls that must start out hidden leave this out, as TID_HIDDEN in FocusItems does with a bare
// WS_TABSTOP.
#define VIS WS_VISIBLE
// A read-only field that is still a tab stop, so the keyboard can reach it. Alignment is not part
// of it and is added where it is used, as with ES_RIGHT.
#define VALUE (WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_MARGIN | ES_AUTOSCROLL)

// a page: Cancel, Help and the icon first, then labels and fields
static const DLGITEMDEF PageItems[] = {
    {WC_BUTTON, DID_CANCEL, "Cancel", VIS | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 37, 6, 50, 14},
    {WC_BUTTON, TID_HELP, "Help", VIS | WS_TABSTOP | BS_PUSHBUTTON, 179, 6, 50, 14},
    {WC_STATIC, TID_PAGEICON, "#1901", VIS | WS_GROUP | SS_ICON, 279, 0, 21, 16},
    {WC_STATIC, TID_LABEL, "OS/2 Version:", VIS | WS_GROUP | SS_TEXT | DT_LEFT, 43, 162, 67, 8},
    {WC_ENTRYFIELD, TID_VALUE, "IDT_OS2VER", VALUE | ES_RIGHT, 123, 162, 98, 8},
    {WC_STATIC, TID_CP850, "M\x81ller \x9C 5", VIS | WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER,
     43, 120, 80, 8},
    {WC_ENTRYFIELD, TID_EDIT, "", WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL | ES_CENTER,
     123, 100, 40, 8},
    {WC_BUTTON, TID_MNEMONIC, "~Start & Stop", VIS | WS_TABSTOP, 123, 60, 60, 14},
    {WC_STATIC, TID_FRAME, "", VIS | WS_GROUP | SS_FGNDFRAME, 37, 134, 192, 41},
    {WC_STATIC, TID_TOP, "top", VIS | SS_TEXT, 0, 182, 40, 8},
    {WC_STATIC, TID_NUMBER, "", VIS | WS_GROUP | SS_TEXT | DT_RIGHT, 200, 40, 12, 8},
    {WC_STATIC, TID_LEFTTEXT, "", VIS | WS_GROUP | SS_TEXT | DT_LEFT, 200, 30, 12, 8},
    {WC_STATIC, TID_LEFTOFNUMBER, "", VIS | WS_GROUP | SS_TEXT, 150, 40, 20, 8},
    {WC_STATIC, TID_RIGHTOFTEXT, "", VIS | WS_GROUP | SS_TEXT, 262, 30, 20, 8},
    {WC_STATIC, TID_AROUNDROWS, "", VIS | WS_GROUP | SS_FGNDFRAME, 100, 28, 190, 22},
    {WC_STATIC, TID_HEADING, "Drive  FSD  Total", VIS | WS_GROUP | SS_TEXT | DT_LEFT, 4, 20, 200, 8,
     PP_COLUMNS(4.5)},
};

// a small dialog that is visible as soon as it is loaded
static const DLGITEMDEF SmallItems[] = {
    {WC_BUTTON, DID_OK, "OK", VIS | WS_TABSTOP | BS_DEFAULT, 4, 4, 40, 14},
    {WC_ENTRYFIELD, TID_EDIT, "abc", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 4, 24, 60, 8},
};

// a dialog whose default button is not its first tab stop
static const DLGITEMDEF LateDefaultItems[] = {
    {WC_BUTTON, DID_CANCEL, "Cancel", VIS | WS_TABSTOP | BS_PUSHBUTTON, 4, 4, 40, 14},
    {WC_ENTRYFIELD, TID_EDIT, "abc", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 4, 24, 60, 8},
    {WC_BUTTON, DID_OK, "OK", VIS | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT, 50, 4, 40, 14},
};

// a dialog whose first controls cannot take the focus: a text, a disabled
// button and a hidden field come before the field that can
static const DLGITEMDEF FocusItems[] = {
    {WC_STATIC, TID_LABEL, "Name:", VIS | SS_TEXT | DT_LEFT, 4, 34, 30, 8},
    {WC_BUTTON, TID_OFF, "Off", VIS | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON, 50, 4, 40, 14},
    {WC_ENTRYFIELD, TID_HIDDEN, "", WS_TABSTOP | ES_MARGIN, 36, 44, 60, 8},
    {WC_ENTRYFIELD, TID_EDIT, "abc", WS_VISIBLE | WS_TABSTOP | ES_MARGIN, 36, 34, 60, 8},
    {WC_BUTTON, DID_OK, "OK", VIS | WS_TABSTOP | BS_DEFAULT, 4, 4, 40, 14},
    {WC_STATIC, TID_GREYED, "Greyed", VIS | WS_DISABLED | SS_TEXT | DT_LEFT, 4, 22, 40, 8},
};

// a dialog read as its user would: prompts to the left of their fields or
// above them, texts that qualify the field before them, a table of texts
// under a heading, rows of texts under no heading, and drawings
#define RTEXT(id, text, x, y, cx)                                                                  \
  { WC_STATIC, id, text, VIS | WS_GROUP | SS_TEXT | DT_LEFT, x, y, cx, 8 }
static const DLGITEMDEF ReadItems[] = {
    {WC_BUTTON, DID_OK, "OK", VIS | WS_TABSTOP | BS_DEFAULT, 4, 4, 40, 14},
    {WC_BUTTON, TID_HELP, "~Help", VIS | WS_TABSTOP | BS_HELP, 60, 4, 40, 14},
    {WC_STATIC, TID_PAGEICON, "#1901", VIS | WS_GROUP | SS_ICON, 270, 130, 21, 16},
    RTEXT(600, "Name:", 10, 130, 30),
    {WC_ENTRYFIELD, TID_R_NAME, "", VALUE, 50, 130, 60, 8},
    RTEXT(601, "Speed", 160, 130, 40),
    RTEXT(602, "Rate:", 10, 116, 30),
    {WC_ENTRYFIELD, TID_R_RATE, "", VALUE, 50, 116, 60, 8},
    {WC_ENTRYFIELD, TID_R_SPEED, "", VALUE, 160, 116, 40, 8},
    {WC_STATIC, 603, "", VIS | WS_GROUP | SS_FGNDFRAME, 5, 100, 150, 14},
    RTEXT(604, "Ports:", 10, 103, 30),
    {WC_ENTRYFIELD, TID_R_SERIAL, "", VALUE, 50, 103, 12, 8},
    RTEXT(605, "serial", 66, 103, 24),
    {WC_ENTRYFIELD, TID_R_PARALLEL, "", VALUE, 94, 103, 12, 8},
    RTEXT(606, "parallel", 110, 102, 30),
    RTEXT(607, "Size:", 10, 88, 30),
    {WC_ENTRYFIELD, TID_R_SIZE, "", VALUE, 50, 88, 30, 8},
    RTEXT(608, "Colour:", 84, 88, 30),
    {WC_ENTRYFIELD, TID_R_COLOUR, "", VALUE, 118, 88, 30, 8},
    RTEXT(609, "Far:", 10, 74, 20),
    {WC_ENTRYFIELD, TID_R_FAR, "", VALUE, 50, 74, 30, 8},
    RTEXT(610, "note", 130, 74, 20),
    {WC_STATIC, TID_R_GRIDHEAD, "Col A  Col B", VIS | WS_GROUP | SS_TEXT | DT_LEFT, 10, 58, 100, 8,
     PP_COLUMNS(4.5)},
    RTEXT(TID_R_CELL, "a1", 10, 48, 24),
    RTEXT(TID_R_CELL + 1, "b1", 42, 48, 24),
    RTEXT(TID_R_CELL + 2, "a2", 10, 40, 24),
    RTEXT(TID_R_CELL + 3, "", 42, 40, 24),
    RTEXT(TID_R_LOOSE, "x1", 150, 20, 20),
    RTEXT(TID_R_LOOSE + 1, "y1", 180, 20, 20),
    RTEXT(TID_R_LOOSE + 2, "x2", 150, 12, 20),
    RTEXT(TID_R_LOOSE + 3, "y2", 180, 12, 20),
};

static const DLGTEMPLATEDEF Dialogs[] = {
    {TID_PAGEDLG, 850, "Test page", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN, 0, 0, 0, 300,
     190, sizeof(PageItems) / sizeof(PageItems[0]), PageItems},
    {TID_SMALLDLG, 850, "Small", WS_VISIBLE | FS_NOBYTEALIGN, 0, 10, 10, 80, 40,
     sizeof(SmallItems) / sizeof(SmallItems[0]), SmallItems},
    {TID_LATEDEFAULTDLG, 850, "Late default", WS_VISIBLE | FS_NOBYTEALIGN, 0, 10, 10, 100, 40,
     sizeof(LateDefaultItems) / sizeof(LateDefaultItems[0]), LateDefaultItems},
    {TID_FOCUSDLG, 850, "Focus", WS_VISIBLE | FS_NOBYTEALIGN, 0, 10, 10, 100, 56,
     sizeof(FocusItems) / sizeof(FocusItems[0]), FocusItems},
    {TID_READDLG, 850, "Reading", WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN, 0, 0, 0, 300, 150,
     sizeof(ReadItems) / sizeof(ReadItems[0]), ReadItems},
};

// Both counts come from the arrays, here 4 dialogs and 2 icons, so a new entry above is picked up
// without a change here. A const object at namespace scope is private to its source file unless an
// earlier declaration makes it extern, so the includes at the top matter for linking.
const RESDIR ResourceDirectory = {sizeof(Dialogs) / sizeof(Dialogs[0]), Dialogs,
                                  sizeof(Icons) / sizeof(Icons[0]), Icons};
