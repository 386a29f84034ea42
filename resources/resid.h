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
