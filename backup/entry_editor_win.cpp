#include "backup/entry_editor_win.h"

#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backup/entry_key_name.h"
#include "backup/icon_picker_win.h"
#include "catalogue/icon_location.h"
#include "catalogue/native_view_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/text_win.h"
#include "catalogue/uninstall_list_win.h"
#include "catalogue/uninstall_source_win.h"
#include "resources/resource.h"
#include "shell/uninstall_list_rows_win.h"
#include "shell/app_globals_win.h"
#include "shell/uninstall_listview_win.h"
#include "shell/shortcut_info_win.h"

UninstallItem* EntryInitItem = nullptr;
const char* EntryInitDrop = nullptr;
const char* tcsEntryKeyName = nullptr;
int nEntrySource = kSourceMachine;
HICON hAppEntryIcon = nullptr;

namespace {

constexpr const char* kEditorCaption = "Uninstall Entry Editor";
constexpr const char* kFieldEmpty = "Field Empty!";
constexpr const char* kEnterName = "Please enter an application name.";
constexpr const char* kEnterCommand = "Please enter an uninstall command.";
constexpr const char* kNotSaved =
    "The uninstall entry could not be saved.\r\nYou may not have the rights to change the uninstall list.";
// The limit is in characters, as the user counts them (UTF-16 units, as the boxes count them): 2047
// Cyrillic letters are saved as well as 2047 Latin ones.
constexpr const char* kTooLong = "The %s is too long: at most %d characters can be saved.";
constexpr const char* kShortcutExtension = ".lnk";
constexpr int kLongestText = kEntryTextSize - 1;

// The dropped path (or shortcut target) for the dialog to read.
char dropPath[kEntryTextSize];

// What the boxes held when the dialog opened, and whether the user picked or cleared an icon since:
// an edit writes only what the user changed, so a value the editor cannot hold whole (a long command,
// an icon it cannot extract, an icon index it does not show) keeps its data and type.
std::string initialName, initialCommand;
bool bIconChanged = false;
// The types the edited entry stores its name and command as. An expandable text ("%ProgramFiles%\...")
// is shown and written back as stored, unexpanded and expandable: expanded here it would name the
// folder of this process's view (a 32-bit one under WOW64), not the program's.
DWORD nameType = REG_SZ, commandType = REG_SZ;
// Whether a refused write left something of itself that its undo could not put back: the list is then
// read again however the dialog ends, so that it shows the entry as it now is.
bool bWriteLeftChanges = false;

// The units of UTF-16 that text takes: what the user sees as its length.
std::size_t Utf16Length(const std::string& text) { return Text_Wide(text.c_str()).size(); }

// The text `name` of the entry as stored, unexpanded, with its type; false when it is missing, of
// another type or cannot be read.
bool ReadStoredText(HKEY entry, const char* name, std::string* text, DWORD* type) {
  DWORD size = 0;
  LONG status = RegQueryValueExA(entry, name, nullptr, type, nullptr, &size);
  for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
    if (*type != REG_SZ && *type != REG_EXPAND_SZ) return false;
    std::string data(size + 1, '\0');
    DWORD got = static_cast<DWORD>(data.size());
    status = RegQueryValueExA(entry, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &got);
    if (status == ERROR_SUCCESS) {
      if (*type != REG_SZ && *type != REG_EXPAND_SZ) return false;
      data.resize(got);
      *text = data.substr(0, data.find('\0'));
      return true;
    }
    if (status == ERROR_MORE_DATA) {
      size = got;
      status = ERROR_SUCCESS;
    }
  }
  return false;
}

// Fills the box with the entry's stored text of `name` and keeps its type; the item's (expanded) text
// when the stored one cannot be read.
void ShowStoredText(HWND dialog, int box, HKEY entry, const char* name, const char* itemText, DWORD* type) {
  std::string text;
  *type = REG_SZ;
  if (!entry || !ReadStoredText(entry, name, &text, type)) {
    *type = REG_SZ;
    text = itemText ? itemText : "";
  }
  SetDlgItemTextA(dialog, box, text.c_str());
}

// Icon `index` of `file`, or null when the file has none there. ExtractIconA answers 1 for a file
// that carries no icons at all. Paths the ANSI file calls cannot take (MAX_PATH or more) get none.
// An entry of the 64-bit view names 64-bit places (its System32 is reached through Sysnative); a file
// dropped here is one this process sees.
HICON ExtractEntryIcon(const char* file, int index, FileView view = FileView::Process) {
  if (!file || !*file || index < 0) return nullptr;
  const std::string reached = FileView_Path(file, view);
  if (!EntryEditor_IconPathFits(reached.c_str())) return nullptr;
  HICON icon = entryExtractIcon(global_hInstance, reached.c_str(), static_cast<UINT>(index));
  return reinterpret_cast<UINT_PTR>(icon) <= 1 ? nullptr : icon;
}

// A new entry goes into the machine's uninstall key; an edited one stays in the key it lives in.
int EditedSource() { return tcsEntryKeyName ? nEntrySource : kSourceMachine; }
// The view the paths of that entry are meant for.
FileView EditedView() { return FileView_OfSource(EditedSource()); }

// Makes `icon` the chosen one and shows it; the previous icon is freed.
void SetChosenIcon(HWND dialog, HICON icon) {
  SendDlgItemMessageA(dialog, IDC_ENTRY_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  if (hAppEntryIcon && hAppEntryIcon != icon) DestroyIcon(hAppEntryIcon);
  hAppEntryIcon = icon;
}

// The box's whole text, however long: a text longer than the editor holds is refused, never cut.
std::string DialogText(HWND dialog, int id) {
  HWND box = GetDlgItem(dialog, id);
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(box)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(box, &text[0], static_cast<int>(text.size()))));
  return text;
}

bool IsEmptyBox(HWND dialog, int id, const char* caption) {
  HWND box = GetDlgItem(dialog, id);
  if (GetWindowTextLengthA(box) != 0) return false;
  MessageBoxA(box, kFieldEmpty, caption, MB_OK | MB_ICONEXCLAMATION);
  SetFocus(box);
  return true;
}

LONG SetText(HKEY key, const wchar_t* name, const std::string& text, DWORD type = REG_SZ) {
  const std::wstring wide = Text_Wide(text.c_str());
  return registryApi.setValue(key, name, 0, type, reinterpret_cast<const BYTE*>(wide.c_str()),
                              static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

// Creates the first free key of the application name; `created` receives its name. False when a key
// cannot be created or opened, or every counter is taken.
bool CreateNewEntryKey(HKEY uninstall, REGSAM view, const std::string& applicationName, RegKey* key,
                       std::wstring* created) {
  for (int counter = 0; counter < kEntryKeyCounters; ++counter) {
    const std::wstring name = Text_Wide(EntryKeyName(applicationName, counter).c_str());
    DWORD disposition = 0;
    // Read as well: every write first keeps the value as it was, to be put back on a refusal.
    if (registryApi.createKey(uninstall, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_READ | KEY_WRITE | view, nullptr, key->receive(),
                              &disposition) != ERROR_SUCCESS)
      return false;
    if (disposition == REG_CREATED_NEW_KEY) {
      *created = name;
      return true;
    }
    key->reset();
  }
  return false;
}

// The values an OK writes: for a new entry all of them, for an edit only what the user changed.
// Every check is made here, before the first write.
struct EntryWrite {
  std::string name, command, location;
  bool writeName = false, writeCommand = false, writeIcon = false;  // writeIcon with no location: delete
  const char* refusal = nullptr;                                    // what is too long, or null
};

EntryWrite PlanWrite(HWND dialog) {
  EntryWrite w;
  w.name = DialogText(dialog, IDC_ENTRY_NAME);
  w.command = DialogText(dialog, IDC_ENTRY_COMMAND);
  const bool edit = tcsEntryKeyName != nullptr;
  w.writeName = !edit || w.name != initialName;
  w.writeCommand = !edit || w.command != initialCommand;
  w.writeIcon = !edit || bIconChanged;
  if (w.writeIcon && hAppEntryIcon) {
    w.location = std::string(PickIcon_IconPath) + "," + std::to_string(PickIcon_IconIndex);
    // A location longer than the editor holds is refused rather than cut: cut, it would name another
    // file.
    if (Utf16Length(w.location) > kLongestText) w.refusal = "icon location";
  }
  if (w.writeCommand && Utf16Length(w.command) > kLongestText) w.refusal = "uninstall command";
  if (w.writeName && Utf16Length(w.name) > kLongestText) w.refusal = "application name";
  return w;
}

// A value as it was before the write, through the wide calls so that its bytes come back exactly.
struct SavedValue {
  const wchar_t* name;
  bool known = false;  // read whole, or known to be absent: only then can it be put back
  bool existed = false;
  DWORD type = 0;
  std::vector<BYTE> data;
};

SavedValue SaveValue(HKEY key, const wchar_t* name) {
  SavedValue saved{name};
  DWORD size = 0;
  LONG status = RegQueryValueExW(key, name, nullptr, &saved.type, nullptr, &size);
  // A value that grew between the size and the read is read again; any other failure leaves it
  // unknown, and an unknown value is never written over (its undo would delete it).
  for (int attempt = 0; status == ERROR_SUCCESS && attempt < 4; ++attempt) {
    saved.data.resize(size + 1);
    DWORD got = static_cast<DWORD>(saved.data.size());
    status = RegQueryValueExW(key, name, nullptr, &saved.type, saved.data.data(), &got);
    if (status == ERROR_SUCCESS) {
      saved.data.resize(got);
      saved.known = saved.existed = true;
      return saved;
    }
    if (status == ERROR_MORE_DATA) {
      size = got;
      status = ERROR_SUCCESS;
    }
  }
  saved.known = status == ERROR_FILE_NOT_FOUND;
  return saved;
}

// Whether the value is as it was again.
bool RestoreValue(HKEY key, const SavedValue& saved) {
  if (saved.existed)
    return registryApi.setValue(key, saved.name, 0, saved.type, saved.data.data(),
                                static_cast<DWORD>(saved.data.size())) == ERROR_SUCCESS;
  const LONG deleted = registryApi.deleteValue(key, saved.name);
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

// Writes the planned values; when one is refused, those already written get their old data back (every
// one that the registry lets be put back: a refused put-back does not stop the others). `undone` tells
// whether a refused write was put back whole.
bool WriteValues(HKEY key, const EntryWrite& w, bool* undone) {
  std::vector<SavedValue> done;
  auto undo = [&] {
    *undone = true;
    for (auto it = done.rbegin(); it != done.rend(); ++it)
      if (!RestoreValue(key, *it)) *undone = false;
    return false;
  };
  // A refused write changed nothing of its own value: only those before it are put back.
  auto refused = [&] {
    done.pop_back();
    return undo();
  };
  // Keeps the value as it is before its write; false when it cannot be kept.
  auto save = [&](const wchar_t* name) {
    SavedValue saved = SaveValue(key, name);
    if (!saved.known) return false;
    done.push_back(std::move(saved));
    return true;
  };
  if (w.writeName) {
    if (!save(L"DisplayName")) return undo();
    if (SetText(key, L"DisplayName", w.name, nameType) != ERROR_SUCCESS) return refused();
  }
  if (w.writeCommand) {
    if (!save(L"UninstallString")) return undo();
    if (SetText(key, L"UninstallString", w.command, commandType) != ERROR_SUCCESS) return refused();
  }
  if (!w.writeIcon) return true;
  if (!save(L"DisplayIcon")) return undo();
  if (w.location.empty()) {
    const LONG deleted = registryApi.deleteValue(key, L"DisplayIcon");
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND || refused();
  }
  return SetText(key, L"DisplayIcon", w.location) == ERROR_SUCCESS || refused();
}

int RunEditor(HWND owner) {
  bWriteLeftChanges = false;
  const INT_PTR result =
      DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_ENTRY_EDITOR), owner, EntryEditor_DialogProc, 0);
  if (result != IDOK && !bWriteLeftChanges) return 0;
  UninstallList_RefreshItems();
  return result == IDOK ? 1 : 0;
}

bool EndsInShortcutExtension(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot && std::strcmp(dot, kShortcutExtension) == 0;
}

int WritePlanned(const EntryWrite& planned) {
  if (planned.refusal) return 0;
  if (!planned.writeName && !planned.writeCommand && !planned.writeIcon) return 1;  // nothing changed
  const int source = EditedSource();
  const RegRoot root = UninstallSource_RegRoot(source);
  if (!root.key) return 0;
  RegKey uninstall;
  if (registryApi.openKey(root.key, Text_Wide(UninstallSource_Path(source)).c_str(), 0, KEY_WRITE | root.view,
                          uninstall.receive()) != ERROR_SUCCESS)
    return 0;
  RegKey key;
  std::wstring created;
  if (tcsEntryKeyName) {
    // Read as well: what a refused write had already changed is put back.
    if (registryApi.openKey(uninstall, Text_Wide(tcsEntryKeyName).c_str(), 0,
                            KEY_READ | KEY_WRITE | root.view, key.receive()) != ERROR_SUCCESS)
      return 0;
  } else if (!CreateNewEntryKey(uninstall, root.view, planned.name, &key, &created)) {
    return 0;
  }
  bool undone = true;
  const bool written = WriteValues(key, planned, &undone);
  key.reset();
  if (written) return 1;
  // A half-written new entry would show up in the list as if it had been saved.
  if (!created.empty() && registryApi.deleteKey(uninstall, created.c_str(), root.view, 0) == ERROR_SUCCESS)
    undone = true;
  if (!undone) bWriteLeftChanges = true;
  return 0;
}

}  // namespace

int GUI_NewUninstallEntry(HWND owner) {
  EntryInitItem = nullptr;
  EntryInitDrop = nullptr;
  tcsEntryKeyName = nullptr;
  nEntrySource = kSourceMachine;
  return RunEditor(owner);
}

int GUI_EditUninstallEntry(HWND owner) {
  UninstallItem* item = UninstallList_GetItem(UninstallList_GetWindowSel());
  if (!item) return 0;
  EntryInitItem = item;
  EntryInitDrop = nullptr;
  tcsEntryKeyName = item->tcsKeyName;
  nEntrySource = item->nSource;
  return RunEditor(owner);
}

int GUI_DropEditUninstallEntry(HWND owner, const char* path) {
  if (!path) return 0;
  // Only the exact lower-case extension counts as a shortcut here. One that cannot be resolved is
  // taken as the file it is.
  if (!EndsInShortcutExtension(path) || !ParseShortcutInfo(path, dropPath))
    STR_CopyBounded(dropPath, sizeof dropPath, path);
  EntryInitItem = nullptr;
  EntryInitDrop = dropPath;
  tcsEntryKeyName = nullptr;
  nEntrySource = kSourceMachine;
  return RunEditor(owner);
}

void EntryEditor_OnInitDialog(HWND dialog) {
  EntryEditor_OnClearIcon(dialog);
  PickIcon_IconPath[0] = '\0';
  PickIcon_IconIndex = 0;
  nameType = commandType = REG_SZ;
  if (EntryInitItem) {
    // Its icon file is looked up when its row is first drawn; a row never drawn has it looked up now.
    UninstallList_RowImage(EntryInitItem);
    const UninstallItem* item = EntryInitItem;
    RegKey entry;  // stays null when the entry cannot be opened
    if (tcsEntryKeyName) UninstallSource_OpenKey(nEntrySource, tcsEntryKeyName, KEY_READ, entry.receive());
    ShowStoredText(dialog, IDC_ENTRY_NAME, entry, "DisplayName", item->tcsDisplayName, &nameType);
    ShowStoredText(dialog, IDC_ENTRY_COMMAND, entry, "UninstallString", item->tcsUninstallString,
                   &commandType);
    if (item->tcsIconPath) {
      STR_CopyBounded(PickIcon_IconPath, sizeof PickIcon_IconPath, item->tcsIconPath);
      PickIcon_IconIndex = static_cast<int>(SplitIconLocation(PickIcon_IconPath));
      SetChosenIcon(
          dialog, ExtractEntryIcon(PickIcon_IconPath, PickIcon_IconIndex, FileView_OfSource(item->nSource)));
    }
  } else if (EntryInitDrop) {
    SetDlgItemTextA(dialog, IDC_ENTRY_NAME, "");
    SetDlgItemTextA(dialog, IDC_ENTRY_COMMAND, EntryInitDrop);
    STR_CopyBounded(PickIcon_IconPath, sizeof PickIcon_IconPath, EntryInitDrop);
    SetChosenIcon(dialog, ExtractEntryIcon(PickIcon_IconPath, 0));
    SetForegroundWindow(dialog);
    SetFocus(GetDlgItem(dialog, IDC_ENTRY_NAME));
  } else {
    SetDlgItemTextA(dialog, IDC_ENTRY_NAME, "");
    SetDlgItemTextA(dialog, IDC_ENTRY_COMMAND, "");
  }
  initialName = DialogText(dialog, IDC_ENTRY_NAME);
  initialCommand = DialogText(dialog, IDC_ENTRY_COMMAND);
  bIconChanged = false;
}

void EntryEditor_OnBrowseUninstallCmd(HWND dialog) {
  char file[kEntryTextSize];
  // Chosen as this process sees the machine, named as the entry will reach it.
  if (EntryEditor_ChooseFile(dialog, "Open Uninstall Program", "All Files\0*\0", file))
    SetDlgItemTextA(dialog, IDC_ENTRY_COMMAND, FileView_Name(file, EditedView()).c_str());
}

void EntryEditor_OnPickIcon(HWND dialog) {
  if (!PickIconDialog(dialog, EditedView())) return;
  SetChosenIcon(dialog, ExtractEntryIcon(PickIcon_IconPath, PickIcon_IconIndex, EditedView()));
  bIconChanged = true;
}

void EntryEditor_OnClearIcon(HWND dialog) {
  SetChosenIcon(dialog, nullptr);
  bIconChanged = true;
}

void EntryEditor_OnOk(HWND dialog) {
  if (IsEmptyBox(dialog, IDC_ENTRY_NAME, kEnterName)) return;
  if (IsEmptyBox(dialog, IDC_ENTRY_COMMAND, kEnterCommand)) return;
  const EntryWrite planned = PlanWrite(dialog);
  if (planned.refusal) {
    char text[160];
    std::snprintf(text, sizeof text, kTooLong, planned.refusal, kLongestText);
    MessageBoxA(dialog, text, kEditorCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Written before the dialog ends, so that a failed write can keep everything typed for another try.
  if (!WritePlanned(planned)) {
    MessageBoxA(dialog, kNotSaved, kEditorCaption, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(dialog, IDOK);
}

int EntryEditor_WriteEntry(HWND dialog) { return WritePlanned(PlanWrite(dialog)); }

INT_PTR CALLBACK EntryEditor_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      EntryEditor_OnInitDialog(dialog);
      return FALSE;  // the focus is placed by the initialisation where it matters
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, 0)) {
        case IDC_ENTRY_BROWSE:
          EntryEditor_OnBrowseUninstallCmd(dialog);
          return TRUE;
        case IDC_ENTRY_PICK_ICON:
          EntryEditor_OnPickIcon(dialog);
          return TRUE;
        case IDC_ENTRY_CLEAR_ICON:
          EntryEditor_OnClearIcon(dialog);
          return TRUE;
        case IDOK:
          EntryEditor_OnOk(dialog);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // The picture control does not own its icon.
      EntryEditor_OnClearIcon(dialog);
      return FALSE;
  }
  return FALSE;
}
