// Resource and command ids. Shared by the resource scripts (windres) and the C++ code, so it holds
// only #define lines.
#pragma once

// Commands (menu items, accelerators and toolbar buttons send the same ids)
#define CMD_UNINSTALL_APPLICATION 800
#define CMD_DELETE_FROM_LIST 801
#define CMD_PRINT 802
#define CMD_HELP_ON_APPLICATION 804
#define CMD_APPLICATION_SUPPORT 805
#define CMD_APPLICATION_README 806
#define CMD_HELP_TOPICS 807
#define CMD_SIMPLE_REPORT 808
#define CMD_WEB_REPORT 809
#define CMD_DATABASE_REPORT 810
#define CMD_EXIT 811
#define CMD_SEARCH_PANEL 812
#define CMD_DETAILS_PANEL 813
#define CMD_REFRESH_LIST 814
#define CMD_ABOUT 815
#define CMD_BACKUPS 816
#define CMD_LARGE_ICONS 817
#define CMD_SMALL_ICONS 818
#define CMD_NEW_UNINSTALL_ENTRY 819
#define CMD_EDIT_UNINSTALL_ENTRY 820
#define CMD_FIND_LEFTOVERS 821
#define CMD_DETAILS_VIEW 822
#define CMD_INSTALL_AND_TRACE 823

// Menus and accelerators
#define IDM_MAIN 4
#define IDM_REPORT_DROPDOWN 3001
#define IDA_MAIN 127

// Icons
#define IDI_APP 100
#define IDI_SORT_DOWN 152
#define IDI_SORT_UP 153
#define IDI_GENERIC_PROGRAM 156
#define IDI_WARNING_SIGN 174
#define IDI_TOOLBAR_NORMAL_FIRST 800    // 800-807
#define IDI_TOOLBAR_DISABLED_FIRST 830  // 830-837
#define IDI_TOOLBAR_HOT_FIRST 840       // 840-847

// Bitmaps
#define IDB_SPLASH 128
#define IDB_UNINSTALL 186          // uninstall wizard start page, "Delete from List"
#define IDB_UNINSTALL_DONE 189     // uninstall finished page
#define IDB_UNINSTALL_RUNNING 190  // uninstall in progress page, offer to uninstall
#define IDB_TASKPANE_CAPTION 300   // 210 x 24 caption band of the task pane

// Icon of the report dialogs (the toolbar's simple report image)
#define IDI_REPORT 803

// Uninstall wizard pages
#define IDD_UNINSTALL_BEGIN 5
#define IDD_UNINSTALL_RUNNING 120
#define IDD_UNINSTALL_FAILED 121
#define IDD_UNINSTALL_SUCCESSFUL 188
#define IDC_PROGRAM_NAME 1069   // display name on the first page
#define IDC_CREATE_BACKUP 1002  // check box of the failed page and of "Delete from List"

// Delete from list
#define IDD_OFFER_UNINSTALL 198
#define IDD_DELETE_FROM_LIST 165

// Simple report
#define IDD_SIMPLE_REPORT 183
#define IDC_SHORT_FORMAT 1067
#define IDC_LONG_FORMAT 1068

// About box of command 815: a banner, static texts and an OK button (IDOK) only
#define IDD_ABOUT 815
#define IDB_ABOUT 815  // its banner, 424 x 179

// Error dialog
#define IDD_ERROR 170
#define IDB_ERROR 187
#define IDC_ERROR_TEXT 1057
#define IDC_ERROR_COPY 1058

// List view control id
#define IDC_UNINSTALL_LIST 101

// Backup manager ("Restore Backup", command 816)
#define IDD_BACKUPS 166
#define IDC_BACKUP_RESTORE 1051
#define IDC_BACKUP_DELETE 1052
#define IDC_BACKUP_LIST 1053
#define IDC_BACKUP_EXPORT 1054
#define IDC_BACKUP_GROUP 1055  // the group box around the list, which grows with the dialog

// Uninstall entry editor (commands 819 and 820, files dropped on the main window) and its icon picker
#define IDD_ENTRY_EDITOR 194
#define IDB_ENTRY_EDITOR 196  // its picture, 64 x 64
#define IDD_PICK_ICON 197
#define IDC_ENTRY_BROWSE 1070
#define IDC_ENTRY_NAME 1072
#define IDC_ENTRY_COMMAND 1073
#define IDC_ENTRY_ICON 1074
#define IDC_ENTRY_PICK_ICON 1077
#define IDC_ENTRY_CLEAR_ICON 1079
#define IDC_PICK_ICON_FILE 1081
#define IDC_PICK_ICON_LIST 1083
#define IDC_PICK_ICON_BROWSE 1084

// Report fields and customization, web report, database report, printing
#define IDD_CUSTOMIZE_REPORT 138
#define IDC_AVAILABLE_FIELDS 1021
#define IDC_SELECTED_FIELDS 1022
#define IDC_SELECT_FIELD 1023
#define IDC_DESELECT_FIELD 1024
#define IDC_MOVE_FIELD_DOWN 1025
#define IDC_CLEAR_FIELDS 1026
#define IDC_SELECT_ALL_FIELDS 1027
#define IDC_MOVE_FIELD_UP 1028
#define IDD_WEB_REPORT 139
#define IDI_WEB_REPORT 193
#define IDC_WEB_CUSTOMIZE 1033
#define IDC_HEADER_CLEAR 1041
#define IDC_HEADER_TEXT 1042
#define IDC_HEADER_DEFAULT 1043
#define IDR_WEB_REPORT_STYLES 168  // of type "Styles": the page's style sheet
#define IDD_DATABASE_REPORT 151
#define IDC_PRINT_FIELD_TITLES 1044
#define IDC_FIELD_SEPARATOR 1045
#define IDC_DB_CUSTOMIZE 1046
#define IDD_PRINTING 123
#define IDC_PRINT_PROGRESS 1005

// Leftovers: the list of what an uninstall left behind, and the search's progress window
#define IDD_LEFTOVERS 200
#define IDD_LEFTOVER_SEARCH 201
#define IDC_LEFTOVER_LIST 1101
#define IDC_LEFTOVER_PLACE 1102
#define IDC_LEFTOVER_NOTE 1103

// Install and trace (command 823): the installer's command line, and the "Tracing" window
#define IDD_TRACE_ARGUMENTS 228
#define IDD_TRACING 229
#define IDC_TRACE_INSTALLER 1128
#define IDC_TRACE_ARGUMENTS 1129
#define IDC_TRACE_STATUS 1130
#define IDC_TRACE_PROGRESS 1131
#define IDC_TRACE_PLACE 1132

// Search page of the task pane (controls made in code, children of the page, not of a dialog)
#define IDC_SEARCH_BUTTON 1001
#define IDC_SEARCH_RESULTS 1002
