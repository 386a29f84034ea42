// Ids of the test resources.
#pragma once

#define TID_MAINICON 1
#define TID_PAGEICON 1901
#define TID_PAGEDLG 100
#define TID_SMALLDLG 200
#define TID_LATEDEFAULTDLG 300
#define TID_FOCUSDLG 400
#define TID_READDLG 500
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
#define TID_LEFTOFNUMBER 1043
#define TID_RIGHTOFTEXT 1044
#define TID_AROUNDROWS 1045
#define TID_OFF 1050
#define TID_HIDDEN 1051
#define TID_GREYED 1052
// the reading dialog's fields
#define TID_R_NAME 501
#define TID_R_RATE 502
#define TID_R_SPEED 503
#define TID_R_SERIAL 504
#define TID_R_PARALLEL 505
#define TID_R_SIZE 506
#define TID_R_COLOUR 507
#define TID_R_FAR 508
#define TID_R_GRIDHEAD 510
#define TID_R_CELL 511  // 511 a1, 512 b1, 513 a2, 514 b2
#define TID_R_LOOSE 521 // 521 x1, 522 y1, 523 x2, 524 y2
