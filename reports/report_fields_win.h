// The user's choice of report columns, the "Customize Report" dialog in which it is made, and the
// table accessors through which the web and the database report read the uninstall list. The choice
// lasts for the run only and is shared by both reports.
#pragma once

#include <windows.h>

#include "catalogue/uninstall_list_win.h"
#include "reports/report_fields.h"

extern unsigned char CustomFields[kReportFieldCount];  // chosen field numbers, left to right
extern int CustomFieldCount;

// The modal dialog over parent: 1 when closed with OK (the new choice is in effect), else 0.
int GUI_CustomizeReport(HWND parent);

// Columns ("Application Name" and the chosen fields) and rows (the programs); either may be null.
void CustRep_GetTableSizes(int* columns, int* rows);
// Cell text, owned by the list or the field table: row -1 is the title row; null outside the table
// and for a value the program does not have.
const char* CustRep_GetField(int column, int row);
// The current table for the report writers.
ReportTable CustRep_Table();
// What the list must read of each entry for a column of this field (the uninstall command is always read).
UninstallListReads CustRep_FieldReads(int field);

INT_PTR CALLBACK CustRep_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void CustRep_LoadFields(HWND dialog);
void CustRep_SaveFields(HWND dialog);
void CustRep_MoveField(HWND dialog, int sourceList, int targetList);
void CustRep_MoveAllFields(HWND dialog, int sourceList, int targetList);
void CustRep_MoveFieldUp(HWND dialog);
void CustRep_MoveFieldDown(HWND dialog);
