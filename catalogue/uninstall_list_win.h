// The uninstall list: the in-memory catalogue of the programs registered under the uninstall keys
// (the machine's, its 64-bit view under WOW64, the current user's: uninstall_source_win.h), one
// UninstallItem per usable subkey. A refresh drops items whose subkey vanished or changed, reads
// the subkeys not yet listed and sorts by display name. While the list view exists, every item loaded
// or removed also gains or loses its row there (uninstall_list_rows_win.cpp).
#pragma once

#include <windows.h>

#include <cstdint>

struct UninstallItem {
  char* tcsKeyName;
  char* tcsDisplayName;
  char* tcsUninstallString;
  char* tcsIconPath;  // the rest are null when absent, never empty
  char* tcsDisplayVersion;
  char* tcsPublisher;
  char* tcsContact;
  char* tcsHelpTelephone;
  char* tcsComments;
  char* tcsHelpLink;
  char* tcsURLInfoAbout;
  char* tcsReadme;
  char* tcsInstallLocation;
  FILETIME ftLastWriteTime;
  int nItemId;
  std::int64_t nSize;  // bytes; 0 when unknown. 64-bit: the cache records sizes past 4 GiB
  int bSuspicious;
  int nSource;  // the uninstall key the entry lives in (UninstallSource); its identity with tcsKeyName
};

constexpr int kMaxUninstallItems = 4096;

extern UninstallItem* UninstallItems[kMaxUninstallItems];
extern int nNumApps;
extern int nUnusedIndex;

int UninstallList_RefreshItems();
int UninstallList_ValidateItems();
int UninstallList_ParseNewItems();
int UninstallList_LoadItem(HKEY key, const char* keyName, int source = 0);
int UninstallList_RemoveItem(int itemId);
void UninstallList_Clear();
UninstallItem* UninstallList_GetItem(int itemId);
UninstallItem* UninstallList_GetSortedItem(int sortedIndex);
void UninstallList_DefaultSelection();
int UninstallListSort(const void* a, const void* b);

// List view side of loading and removing (no-ops while there is no list view).
void UninstallList_AddRow(UninstallItem* item);
// The row's image index, its icon looked up and extracted the first time it is asked for; this also
// gives the item its tcsIconPath. Rows ask when they are first drawn. Whoever reads tcsIconPath of
// items that may not have been drawn yet resolves them first (UninstallList_ResolveIcons: every item).
int UninstallList_RowImage(UninstallItem* item);
void UninstallList_ResolveIcons();
void UninstallList_DeleteRow(int itemId);
void UninstallList_ResortRows();
