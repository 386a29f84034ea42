// Ids of the test resources.
#pragma once

#define TID_MAINICON 1
// The page template also spells this number out as the text "#1901"; change both together.
#define TID_PAGEICON 1901
#define TID_PAGEDLG 100
#define TID_SMALLDLG 200
#define TID_HELP 1001
#define TID_LABEL 1010
#define TID_VALUE 1005
#define TID_CP850 1011
#define TID_EDIT 1006
#define TID_MNEMONIC 1002
#define TID_FRAME 1027
#define TID_TOP 1030
#define TID_NUMBER 1040
#define TID_LEFTTEXT 1041
#define TID_HEADING 1042
