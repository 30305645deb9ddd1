/*
 * Holds the chosen report columns as field numbers in CustomFields, the first CustomFieldCount
 * entries in left-to-right order, and serves them as a table: column 0 is the program's display
 * name, column n reads field CustomFields[n-1], row -1 holds the titles and each other row is a
 * program of the sorted uninstall list. The Customize Report dialog fills its Selected list from
 * that choice and its Available list with the rest. It keeps each entry's field number as item
 * data and moves entries between the lists and within Selected. It writes Selected back only on
 * OK, so Cancel keeps the earlier choice.
 */
#include "reports/report_fields_win.h"

#include <windowsx.h>

#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"

// Only the first CustomFieldCount entries count; a number of 10 or more gets a null title and null
// cells, and is dropped when the dialog loads.
unsigned char CustomFields[kReportFieldCount];
int CustomFieldCount = 0;

namespace {

// The item field each optional column reads, by field number.
char* ItemField(const UninstallItem& item, int field) {
  // Numbers outside 0 to 9 fall through to null, which the table reports as a missing value.
  switch (field) {
    case 0:
      return item.tcsUninstallString;
    case 1:
      return item.tcsDisplayVersion;
    case 2:
      return item.tcsPublisher;
    case 3:
      return item.tcsContact;
    case 4:
      return item.tcsHelpTelephone;
    case 5:
      return item.tcsComments;
    case 6:
      return item.tcsHelpLink;
    case 7:
      return item.tcsURLInfoAbout;
    case 8:
      return item.tcsReadme;
    case 9:
      return item.tcsInstallLocation;
  }
  return nullptr;
}

}  // namespace

// Field 0, the uninstall command, and any number out of range ask for names only; any other field
// n asks for optional text n-1.
UninstallListReads CustRep_FieldReads(int field) {
  // As ItemField: fields 1 to 9 are the optional texts in their order.
  return field >= 1 && field <= kUninstallOptionalValueCount ? ReadOptionalText(field - 1) : kReadNamesOnly;
}

namespace {

HWND List(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Adds a field to a list box: at the end of Selected, at its sorted place in Available (the list
// box sorts). Returns its position.
int AddField(HWND list, int field, int at = -1) {
  const char* title = CustomFieldNames[field];
  const LRESULT pos = at < 0 ? ListBox_AddString(list, title) : ListBox_InsertString(list, at, title);
  // The field number is kept as item data, so moving and saving read it back instead of matching
  // titles; a failed add (negative position) stores nothing.
  if (pos >= 0) ListBox_SetItemData(list, static_cast<int>(pos), field);
  return static_cast<int>(pos);
}

}  // namespace

int GUI_CustomizeReport(HWND parent) {
  return DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_CUSTOMIZE_REPORT), parent, CustRep_DlgProc,
                         0) == IDOK
             ? 1
             : 0;
}

void CustRep_GetTableSizes(int* columns, int* rows) {
  // One more than the chosen fields, for the name column: two chosen fields give three columns.
  if (columns) *columns = CustomFieldCount + 1;
  if (rows) *rows = nNumApps;
}

const char* CustRep_GetField(int column, int row) {
  if (column < 0 || column > CustomFieldCount || row < -1 || row >= nNumApps) return nullptr;
  // Column 0 takes the -1 marker; column n reads the chosen field at index n-1.
  const int field = column == 0 ? -1 : CustomFields[column - 1];
  if (row == -1) {
    if (column == 0) return kApplicationNameTitle;
    // A stored number of 10 or more has no title.
    return field < kReportFieldCount ? CustomFieldNames[field] : nullptr;
  }
  const UninstallItem* item = UninstallList_GetSortedItem(row);
  if (!item) return nullptr;
  return column == 0 ? item->tcsDisplayName : ItemField(*item, field);
}

ReportTable CustRep_Table() {
  ReportTable table;
  CustRep_GetTableSizes(&table.columns, &table.rows);
  table.cell = CustRep_GetField;
  return table;
}

void CustRep_LoadFields(HWND dialog) {
  HWND selected = List(dialog, IDC_SELECTED_FIELDS);
  HWND available = List(dialog, IDC_AVAILABLE_FIELDS);
  // Marks the fields already placed in Selected, so Available gets each remaining field exactly
  // once.
  bool chosen[kReportFieldCount] = {};
  for (int i = 0; i < CustomFieldCount; ++i) {
    if (CustomFields[i] >= kReportFieldCount) continue;
    AddField(selected, CustomFields[i]);
    chosen[CustomFields[i]] = true;
  }
  for (int field = 0; field < kReportFieldCount; ++field)
    if (!chosen[field]) AddField(available, field);
}

void CustRep_SaveFields(HWND dialog) {
  HWND selected = List(dialog, IDC_SELECTED_FIELDS);
  int count = ListBox_GetCount(selected);
  // Clamped to the array's size; LB_ERR (negative) leaves the loop unrun and the count at zero.
  if (count > kReportFieldCount) count = kReportFieldCount;
  for (int i = 0; i < count; ++i)
    CustomFields[i] = static_cast<unsigned char>(ListBox_GetItemData(selected, i));
  CustomFieldCount = count < 0 ? 0 : count;
}

void CustRep_MoveField(HWND dialog, int sourceList, int targetList) {
  HWND source = List(dialog, sourceList);
  HWND target = List(dialog, targetList);
  const int pos = ListBox_GetCurSel(source);
  if (pos == LB_ERR) return;
  const int field = static_cast<int>(ListBox_GetItemData(source, pos));
  // The entry leaves the source even when its stored number is out of range and is not added to
  // the target.
  ListBox_DeleteString(source, pos);
  if (field >= 0 && field < kReportFieldCount) AddField(target, field);
  ListBox_SetCurSel(source, -1);
  ListBox_SetCurSel(target, -1);
}

void CustRep_MoveAllFields(HWND dialog, int sourceList, int targetList) {
  HWND source = List(dialog, sourceList);
  const int count = ListBox_GetCount(source);
  // The count is taken once and the top entry is moved each time, so the source empties from the
  // front and Selected receives the entries in their order.
  for (int i = 0; i < count; ++i) {
    ListBox_SetCurSel(source, 0);
    CustRep_MoveField(dialog, sourceList, targetList);
  }
}

void CustRep_MoveFieldUp(HWND dialog) {
  HWND selected = List(dialog, IDC_SELECTED_FIELDS);
  const int pos = ListBox_GetCurSel(selected);
  if (pos == LB_ERR || pos == 0) return;
  const int field = static_cast<int>(ListBox_GetItemData(selected, pos));
  ListBox_DeleteString(selected, pos);
  // Reinserted one place higher and selected again, so repeated clicks keep moving the same entry.
  ListBox_SetCurSel(selected, AddField(selected, field, pos - 1));
}

void CustRep_MoveFieldDown(HWND dialog) {
  HWND selected = List(dialog, IDC_SELECTED_FIELDS);
  const int pos = ListBox_GetCurSel(selected);
  // The last entry (count - 1) cannot sink; for A B C with A selected, deleting gives B C and
  // inserting at 1 gives B A C.
  if (pos == LB_ERR || pos > ListBox_GetCount(selected) - 2) return;
  const int field = static_cast<int>(ListBox_GetItemData(selected, pos));
  ListBox_DeleteString(selected, pos);
  ListBox_SetCurSel(selected, AddField(selected, field, pos + 1));
}

INT_PTR CALLBACK CustRep_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      CustRep_LoadFields(dialog);
      return TRUE;
    case WM_COMMAND:
      // Only the buttons act; the list boxes' own notifications (double-clicks too) do nothing.
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDC_SELECT_FIELD:
          CustRep_MoveField(dialog, IDC_AVAILABLE_FIELDS, IDC_SELECTED_FIELDS);
          return TRUE;
        case IDC_DESELECT_FIELD:
          CustRep_MoveField(dialog, IDC_SELECTED_FIELDS, IDC_AVAILABLE_FIELDS);
          return TRUE;
        case IDC_SELECT_ALL_FIELDS:
          CustRep_MoveAllFields(dialog, IDC_AVAILABLE_FIELDS, IDC_SELECTED_FIELDS);
          return TRUE;
        case IDC_CLEAR_FIELDS:
          CustRep_MoveAllFields(dialog, IDC_SELECTED_FIELDS, IDC_AVAILABLE_FIELDS);
          return TRUE;
        case IDC_MOVE_FIELD_UP:
          CustRep_MoveFieldUp(dialog);
          return TRUE;
        case IDC_MOVE_FIELD_DOWN:
          CustRep_MoveFieldDown(dialog);
          return TRUE;
        case IDOK:
          CustRep_SaveFields(dialog);
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  // Messages not handled above return FALSE, leaving them to the dialog manager.
  return FALSE;
}
