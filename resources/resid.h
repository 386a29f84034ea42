// Resource ids of the program's dialog templates and icons.
#pragma once

#define ID_MAINICON 1
#define IDD_PAGE1 1000
#define IDD_PAGE2 2000
#define IDD_PAGE3 3000
#define IDD_PAGE4 4000
#define IDI_PAGE1 1901
#define IDI_PAGE2 2901
#define IDI_PAGE3 3911
#define IDI_PAGE4 4901
#define IDB_HELP 1001
// The command that copies the page on top to the clipboard, and the
// accelerator table that gives it its keys.
#define IDM_COPY 1002
#define ID_MAINACCEL 1
// The heading over a drive grid (both drive pages use the id).
#define IDT_HEADING 3100
// The drive grids' headings lay out their characters this many dialog
// units apart, so that their words stand over the columns.
#define HEADING_CELL 4.5
