// The uninstall list: the in-memory catalogue of the programs registered under the uninstall keys
// (the machine's, its 64-bit view under WOW64, the current user's: uninstall_source_win.h), one
// UninstallItem per usable subkey. A refresh drops items whose subkey vanished or changed, reads
// the subkeys not yet listed and sorts by display name. A change shows in the subkey's last write
// time, which advances once per clock increment (about 15.6 ms on Windows): for an item read within
// an increment of that time, the values as read are kept and compared as well, so a change made
// within that increment is seen too. While the list view exists, every item loaded or removed also
// gains or loses its row there (through uninstallListRows).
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

// What a load reads of an entry besides what decides whether it is listed at all (its key time,
// "DisplayName" and "UninstallString", always read): a mask. The window's list reads everything; a
// report without a window reads only what it prints. What is not read stays as an absent value leaves
// it: texts none, size 0, not suspicious.
using UninstallListReads = unsigned;
constexpr UninstallListReads kReadNamesOnly = 0;
// The optional texts in the order of UninstallItem, "DisplayVersion" (0) through "InstallLocation" (8).
constexpr int kUninstallOptionalValueCount = 9;
constexpr UninstallListReads ReadOptionalText(int index) { return 1u << index; }
constexpr UninstallListReads kReadSuspicious = 1u << kUninstallOptionalValueCount;  // bSuspicious
constexpr UninstallListReads kReadSize = 1u << (kUninstallOptionalValueCount + 1);  // nSize
constexpr UninstallListReads kReadEverything = (1u << (kUninstallOptionalValueCount + 2)) - 1;

// A refresh asked for more than a listed item was read with drops the item and reads it again.
int UninstallList_RefreshItems(UninstallListReads reads = kReadEverything);
int UninstallList_ValidateItems(UninstallListReads reads = kReadEverything);
int UninstallList_ParseNewItems(UninstallListReads reads = kReadEverything);
int UninstallList_LoadItem(HKEY key, const char* keyName, int source = 0,
                           UninstallListReads reads = kReadEverything);
// Reads what the listed item with this id lacks of `reads` into it, from its key as it is now (what
// cannot be read stays absent); the item keeps its id and place. Returns the item, none when the id
// is not listed.
UninstallItem* UninstallList_ReadMore(int itemId, UninstallListReads reads = kReadEverything);
int UninstallList_RemoveItem(int itemId);
void UninstallList_Clear();
UninstallItem* UninstallList_GetItem(int itemId);
UninstallItem* UninstallList_GetSortedItem(int sortedIndex);
int UninstallListSort(const void* a, const void* b);

// How the list reads a subkey's last write time (REG_GetLastWriteTime). Wine keeps key times to the
// microsecond; a test puts in a clock as coarse as Windows' to show what happens within one increment.
extern bool (*UninstallList_KeyTimeFn)(HKEY key, FILETIME* time);

// Whoever shows the items (the list view, shell/uninstall_list_rows_win.cpp) follows the list through
// these hooks: an item loaded, an item about to be removed, the list sorted anew. The list view sets
// them when it is created; null hooks are skipped, so the list works without any window.
struct UninstallListRowHooks {
  void (*added)(UninstallItem* item);
  void (*removed)(int itemId);
  void (*resorted)();
};
extern UninstallListRowHooks uninstallListRows;
