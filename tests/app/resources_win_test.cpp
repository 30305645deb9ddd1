// The resources the shell loads by number: menus, accelerators, icons, bitmaps and dialogs, read back
// from this test executable (which links the same resource script as the program).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#undef IDI_WARNING_SIGN  // windows.h's stock icon; resource.h names ours
#include "resources/resource.h"

namespace {

// The test executable links the program's resource script, so the module handle of the running
// image is where every resource below is looked up.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// An id of 0 stands for a separator, whose text is then never read; any other item is compared by
// id and by exact text, including the tab and the shortcut text after it.
struct MenuItemSpec {
  UINT id;  // 0: separator
  const char* text;
};

// One top-level popup: its label as stored, with the ampersand before the mnemonic letter, and its
// items in menu order.
struct PopupSpec {
  const char* text;
  std::vector<MenuItemSpec> items;
};

// Compares a menu resource against the spec by position. The top-level count must match, each
// popup's label and submenu must be present, and each submenu must hold exactly the listed items.
// So an added, removed or reordered item fails here, not only a changed text.
void ExpectMenu(int menuId, const std::vector<PopupSpec>& popups) {
  HMENU menu = LoadMenuA(Module(), MAKEINTRESOURCEA(menuId));
  ASSERT_NE(nullptr, menu) << menuId;
  ASSERT_EQ(static_cast<int>(popups.size()), GetMenuItemCount(menu)) << menuId;
  for (size_t p = 0; p < popups.size(); ++p) {
    char text[256] = "";
    // MF_BYPOSITION reads the popup at index p, because popups carry no command id of their own.
    GetMenuStringA(menu, static_cast<UINT>(p), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(popups[p].text, text);
    HMENU sub = GetSubMenu(menu, static_cast<int>(p));
    ASSERT_NE(nullptr, sub) << popups[p].text;
    const std::vector<MenuItemSpec>& items = popups[p].items;
    ASSERT_EQ(static_cast<int>(items.size()), GetMenuItemCount(sub)) << popups[p].text;
    for (size_t i = 0; i < items.size(); ++i) {
      char itemText[256] = "";
      MENUITEMINFOA info = {};
      info.cbSize = sizeof info;
      // MIIM_STRING fills the caller's buffer through dwTypeData, with cch giving its size in
      // characters. MIIM_FTYPE and MIIM_STATE supply the separator flag and the grayed and checked
      // bits tested below.
      info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_STRING;
      info.dwTypeData = itemText;
      info.cch = sizeof itemText;
      // TRUE makes the index a position within the submenu, so separators, which share id 0, can
      // still be told apart.
      ASSERT_TRUE(GetMenuItemInfoA(sub, static_cast<UINT>(i), TRUE, &info));
      SCOPED_TRACE(std::string(popups[p].text) + " item " + std::to_string(i));
      // For a separator only its type is checked; its id and text mean nothing.
      if (items[i].id == 0) {
        EXPECT_TRUE(info.fType & MFT_SEPARATOR);
        continue;
      }
      EXPECT_FALSE(info.fType & MFT_SEPARATOR);
      EXPECT_EQ(items[i].id, info.wID);
      EXPECT_STREQ(items[i].text, itemText);
      // Every command item must come out of the resource enabled and unchecked; any graying or
      // checking is left to the running code.
      EXPECT_EQ(0u, info.fState & (MFS_GRAYED | MFS_CHECKED));
    }
  }
  DestroyMenu(menu);
}

}  // namespace

// The shortcut texts after each tab are only labels. The keys that really fire come from the
// accelerator table checked in AcceleratorResource, so both tests must change together.
TEST(MainMenuResource, PopupsItemsAndShortcutTextsInOrder) {
  ExpectMenu(IDM_MAIN, {
                           {"&File",
                            {{808, "Create &Simple Report ..."},
                             {809, "Create &Web Report ...\tCtrl+W"},
                             {810, "Create &Database Report ...\tCtrl+D"},
                             {0, nullptr},
                             {802, "&Print ...\tCtrl+P"},
                             {0, nullptr},
                             {811, "E&xit\tAlt+F4"}}},
                           {"&Actions",
                            {{800, "&Uninstall Application ...\tCtrl+U"},
                             {801, "&Delete From List ...\tCtrl+L"},
                             {821, "Find &Leftovers ...\tCtrl+Shift+L"},
                             {0, nullptr},
                             {804, "&Help on Application ...\tCtrl+H"},
                             {805, "Application &Support ...\tCtrl+S"},
                             {806, "Application &Readme file ...\tCtrl+R"},
                             {0, nullptr},
                             {819, "&New Uninstall Entry ...\tCtrl+N"},
                             {820, "&Edit Uninstall Entry ...\tCtrl+E"}}},
                           {"&View",
                            {{817, "&Large Icons\tCtrl+1"},
                             {818, "&Small Icons\tCtrl+2"},
                             {0, nullptr},
                             {812, "Sear&ch Panel\tCtrl+Shift+1"},
                             {813, "&Details Panel\tCtrl+Shift+2"},
                             {0, nullptr},
                             {816, "&Backups ...\tCtrl+B"},
                             {0, nullptr},
                             {814, "&Refresh List\tF5"}}},
                           {"&Help", {{807, "Help &Topics ...\tF1"}, {0, nullptr}, {815, "&About ..."}}},
                       });
}

// Uses the same command ids 808 to 810 as the File menu's report items, so either route runs the
// same command; here the labels carry no mnemonics.
TEST(ReportDropdownResource, OnePopupWithTheThreeReports) {
  ExpectMenu(IDM_REPORT_DROPDOWN, {{"Report",
                                    {{808, "Simple Report ..."},
                                     {809, "Web Report ...\tCtrl+W"},
                                     {810, "Database Report ...\tCtrl+D"}}}});
}

TEST(AcceleratorResource, EntriesInTableOrder) {
  // FVIRTKEY makes each key a virtual-key code. A digit such as '1' is the key code for the
  // top-row 1, and a letter such as 'U' needs Ctrl, or Ctrl and Shift, as given by these flags.
  const BYTE ctrl = FVIRTKEY | FCONTROL | FNOINVERT;
  const BYTE ctrlShift = ctrl | FSHIFT;
  const BYTE plain = FVIRTKEY | FNOINVERT;
  const ACCEL expected[] = {
      {ctrl, 'U', 800}, {ctrl, 'L', 801}, {ctrl, 'H', 804},      {plain, VK_F1, 807},   {ctrl, '1', 817},
      {ctrl, 'S', 805}, {ctrl, 'P', 802}, {plain, VK_F5, 814},   {ctrl, 'D', 810},      {ctrl, 'W', 809},
      {ctrl, 'B', 816}, {ctrl, 'R', 806}, {ctrl, '2', 818},      {ctrlShift, '1', 812}, {ctrlShift, '2', 813},
      {ctrl, 'N', 819}, {ctrl, 'E', 820}, {ctrlShift, 'L', 821},
  };
  const int count = sizeof expected / sizeof expected[0];
  HACCEL table = LoadAcceleratorsA(Module(), MAKEINTRESOURCEA(IDA_MAIN));
  ASSERT_NE(nullptr, table);
  // With a null buffer the call returns how many entries the table holds, so a missing or extra
  // accelerator fails before any entry is compared.
  ASSERT_EQ(count, CopyAcceleratorTableA(table, nullptr, 0));
  // count comes from sizeof, which makes it a constant expression, so this is an ordinary
  // fixed-size array.
  ACCEL actual[count];
  CopyAcceleratorTableA(table, actual, count);
  // Entries are compared by index, so the table's order is part of what is tested, not only its
  // contents.
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(expected[i].fVirt, actual[i].fVirt & ~0x80);  // 0x80 marks the table's last entry
    EXPECT_EQ(expected[i].key, actual[i].key);
    EXPECT_EQ(expected[i].cmd, actual[i].cmd);
  }
  DestroyAcceleratorTable(table);
}

namespace {

// Square sizes of the images an icon group holds, from its RT_GROUP_ICON directory.
std::vector<int> IconGroupSizes(int id) {
  std::vector<int> sizes;
  HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
  if (!found) return sizes;
  // The group directory starts with three WORDs (reserved, type, count), so the image count sits
  // at byte 4 and the entries begin at byte 6.
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(Module(), found)));
  WORD count;
  // memcpy reads the WORD without assuming the resource bytes are aligned.
  std::memcpy(&count, dir + 4, sizeof count);
  for (WORD i = 0; i < count; ++i) {
    // Each directory entry is 14 bytes: width, height, colour count and reserved bytes, then
    // planes, bit count, byte size and the icon's id.
    const BYTE* entry = dir + 6 + 14 * i;
    // Only square images are counted. A stored width of 0 means 256, so an entry with width 0 and
    // height 0 adds 256.
    if (entry[0] == entry[1]) sizes.push_back(entry[0] ? entry[0] : 256);
  }
  return sizes;
}

// Top-down 32-bit pixels of a bitmap (a 1-bit mask reads as black 0 and white 0xFFFFFF).
std::vector<DWORD> Pixels32(HBITMAP bitmap, int width, int height) {
  // A negative height asks GetDIBits for top-down rows, and 32 bits with BI_RGB puts alpha in the
  // top byte of each DWORD, whatever depth the source bitmap has.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(width * height);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return pixels;
}

// Linear search; the size lists hold at most a few entries.
bool Holds(const std::vector<int>& sizes, int size) {
  for (int s : sizes)
    if (s == size) return true;
  return false;
}

}  // namespace

TEST(IconResources, EveryIconLoadsAt32AndListIconsCarryTheirSizes) {
  struct Case {
    int id;
    std::vector<int> nativeSizes;
  };
  // The nativeSizes list only needs to be contained in the group: an icon may hold more sizes than
  // it names, but none of the listed ones may be missing.
  std::vector<Case> cases = {
      {IDI_APP, {16, 32, 48}},         {IDI_SORT_DOWN, {16, 32}},    {IDI_SORT_UP, {16, 32}},
      {IDI_GENERIC_PROGRAM, {16, 32}}, {IDI_WARNING_SIGN, {16, 32}},
  };
  // Each toolbar state (normal, disabled, hot) is a run of eight consecutive ids, and each of
  // these 24 icons must hold a 32-pixel image.
  for (int first : {IDI_TOOLBAR_NORMAL_FIRST, IDI_TOOLBAR_DISABLED_FIRST, IDI_TOOLBAR_HOT_FIRST})
    for (int i = 0; i < 8; ++i) cases.push_back({first + i, {32}});

  for (const Case& c : cases) {
    SCOPED_TRACE("icon " + std::to_string(c.id));
    std::vector<int> sizes = IconGroupSizes(c.id);
    for (int size : c.nativeSizes) EXPECT_TRUE(Holds(sizes, size)) << size;

    // Asking for 32 by 32 lets the loader choose or scale an image, so this checks that the size
    // the list view and toolbar ask for loads, even for icons whose group has no 32 image of its
    // own.
    HICON icon = static_cast<HICON>(LoadImageA(Module(), MAKEINTRESOURCEA(c.id), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(nullptr, icon);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm = {};
    // GetObjectA on the colour bitmap gives the size of what was actually loaded.
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(32, bm.bmWidth);
    EXPECT_EQ(32, bm.bmHeight);

    // The toolbar and the list view keep icons in 24-bit image lists that draw by the mask alone: a
    // pixel the mask calls opaque must be at least half opaque, or soft edges turn into dark fringes.
    std::vector<DWORD> colour = Pixels32(info.hbmColor, 32, 32);
    // In an AND mask, black (0) marks a pixel drawn from the colour image and white marks a
    // transparent one.
    std::vector<DWORD> mask = Pixels32(info.hbmMask, 32, 32);
    int fringe = 0, opaque = 0;
    for (size_t i = 0; i < colour.size(); ++i) {
      // A pixel counts as opaque when its mask bits are all zero; its alpha is then the colour
      // pixel's top byte. For example, alpha 0x7F (127) counts as a fringe, while 0x80 (128)
      // passes.
      bool transparent = (mask[i] & 0xFFFFFF) != 0;
      if (!transparent) ++opaque;
      if (!transparent && (colour[i] >> 24) < 128) ++fringe;
    }
    EXPECT_EQ(0, fringe);
    // At least one opaque pixel is required, so an icon whose mask hides everything cannot pass by
    // having nothing to fringe.
    EXPECT_LT(0, opaque);
    // GetIconInfo hands back new bitmaps that the caller owns, so both must be deleted as well as
    // the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST(BitmapResources, SizesAndColourDepths) {
  struct Case {
    int id;
    int width, height;
    int bitsPerPixel;
  } cases[] = {
      {IDB_SPLASH, 424, 222, 8},           {IDB_ABOUT, 424, 179, 8}, {IDB_TASKPANE_CAPTION, 210, 24, 24},
      {IDB_UNINSTALL, 64, 64, 24},         {IDB_ERROR, 64, 64, 24},  {IDB_UNINSTALL_DONE, 64, 64, 24},
      {IDB_UNINSTALL_RUNNING, 64, 64, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bitmap " + std::to_string(c.id));
    // LR_CREATEDIBSECTION keeps the resource's own colour depth instead of converting it to the
    // screen's, and the sizes 0, 0 load it at its stored size. Both are needed for the width,
    // height and depth checks to see the resource itself.
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(Module(), MAKEINTRESOURCEA(c.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION dib = {};
    // GetObjectA fills a whole DIBSECTION only for a DIB section; any other bitmap returns the
    // smaller BITMAP size and fails here.
    ASSERT_EQ(static_cast<int>(sizeof dib), GetObjectA(bitmap, sizeof dib, &dib));
    EXPECT_EQ(c.width, dib.dsBmih.biWidth);
    // Positive expected heights mean the stored bitmaps are bottom-up; a top-down bitmap would
    // report a negative height.
    EXPECT_EQ(c.height, dib.dsBmih.biHeight);
    EXPECT_EQ(c.bitsPerPixel, dib.dsBmih.biBitCount);
    DeleteObject(bitmap);
  }
}

namespace {

// Appends a zero high byte to each character, which gives UTF-16LE only for ASCII input. That is
// how the version block's keys and values are stored.
std::string Utf16Bytes(const char* ascii) {
  std::string out;
  for (const char* p = ascii; *p; ++p) out += std::string{*p, '\0'};
  return out;
}

// Returns an empty string when the resource is absent, so a missing version or manifest fails the
// find checks that follow rather than crashing.
std::string ResourceBytes(int id, int type) {
  HRSRC found = FindResourceA(Module(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
  if (!found) return {};
  const char* data = static_cast<const char*>(LockResource(LoadResource(Module(), found)));
  return std::string(data, SizeofResource(Module(), found));
}

}  // namespace

// The version block is searched as raw bytes for the UTF-16 key and product text, not parsed; the
// manifest is searched as plain text.
TEST(ProgramResources, VersionNamesTheProductAndManifestAsksForCommonControls6) {
  std::string version = ResourceBytes(1, 16);  // RT_VERSION
  EXPECT_NE(std::string::npos, version.find(Utf16Bytes("ProductName")));
  EXPECT_NE(std::string::npos, version.find(Utf16Bytes("Vemo Reverezaviv 2006")));

  std::string manifest = ResourceBytes(1, 24);  // RT_MANIFEST
  EXPECT_NE(std::string::npos,
            manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
  // Deleting and restoring machine entries and writing backups beside the program need administrator
  // rights; a user without them still runs it.
  EXPECT_NE(std::string::npos, manifest.find("level=\"highestAvailable\""));
  // Only the opening of the element is matched, so any namespace attribute or value inside it is
  // accepted.
  EXPECT_NE(std::string::npos, manifest.find("<dpiAware"));
}

namespace {

// Returns FALSE for every message, so the dialog manager handles everything by default and each
// property read back comes from the template alone.
INT_PTR CALLBACK InertDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Reads at most 1023 characters, which is enough for the longest label expected below.
std::string TextOf(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// The LPARAM carries the vector's address. Returning TRUE keeps the enumeration going, and
// EnumChildWindows also reaches nested children.
BOOL CALLBACK CollectText(HWND child, LPARAM texts) {
  reinterpret_cast<std::vector<std::string>*>(texts)->push_back(TextOf(child));
  return TRUE;
}

struct PictureSearch {
  std::vector<HBITMAP> bitmaps;
  std::vector<HICON> icons;
};

// Only Static controls are considered, compared by class name without regard to case, and sorted
// by the SS_TYPEMASK part of their style. A bitmap static's image is read with STM_GETIMAGE and an
// icon static's with STM_GETICON.
BOOL CALLBACK CollectPictures(HWND child, LPARAM out) {
  auto* found = reinterpret_cast<PictureSearch*>(out);
  char className[32] = "";
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0) return TRUE;
  LONG style = GetWindowLongA(child, GWL_STYLE);
  if ((style & SS_TYPEMASK) == SS_BITMAP)
    found->bitmaps.push_back(reinterpret_cast<HBITMAP>(SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0)));
  if ((style & SS_TYPEMASK) == SS_ICON)
    found->icons.push_back(reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)));
  return TRUE;
}

// Whether two bitmaps hold the same pixels (a dialog's picture against the resource it should show).
bool SamePixels(HBITMAP a, HBITMAP b) {
  BITMAP ba = {}, bb = {};
  if (!a || !b || !GetObjectA(a, sizeof ba, &ba) || !GetObjectA(b, sizeof bb, &bb)) return false;
  if (ba.bmWidth != bb.bmWidth || ba.bmHeight != bb.bmHeight) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = ba.bmWidth;
  info.bmiHeader.biHeight = ba.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pa(ba.bmWidth * ba.bmHeight), pb(pa.size());
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, a, 0, ba.bmHeight, pa.data(), &info, DIB_RGB_COLORS);
  GetDIBits(dc, b, 0, bb.bmHeight, pb.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return pa == pb;
}

struct ControlSpec {
  int id;
  const char* text;
  LONG buttonType;  // BS_* type for buttons, -1 for other controls
};

struct DialogSpec {
  int id;
  const char* caption;
  int bitmapId;   // 0: no picture
  int defaultId;  // the default push button
  std::vector<ControlSpec> controls;
  std::vector<const char*> texts;  // labels without an id
};

}  // namespace

TEST(DialogResources, CaptionsTextsControlsAndPictures) {
  // kOther, -1, turns off the button-type check for a control whose style is not a button's.
  const LONG kButton = BS_PUSHBUTTON, kDefault = BS_DEFPUSHBUTTON, kCheck = BS_AUTOCHECKBOX,
             kRadio = BS_AUTORADIOBUTTON, kOther = -1;
  const std::vector<DialogSpec> dialogs = {
      {IDD_UNINSTALL_BEGIN,
       "Uninstall Program",
       IDB_UNINSTALL,
       IDOK,
       {{IDC_PROGRAM_NAME, "", kOther}, {IDOK, "Uninstall", kDefault}, {IDCANCEL, "Cancel", kButton}},
       {"You are about to uninstall the following program:",
        "If you choose the Uninstall button, original vendor uninstall wizard will start. You should follow "
        "the steps on the screen to safely uninstall the application. ",
        "Note: If the uninstall wizard doesn't start, you should remove the application from the uninstall "
        "list."}},
      {IDD_UNINSTALL_RUNNING,
       "Uninstall Process in Progress",
       IDB_UNINSTALL_RUNNING,
       IDOK,
       {{IDOK, "Continue", kDefault}, {IDCANCEL, "Cancel", kButton}},
       {"The uninstall wizard is now running. Follow the steps on the screen to uninstall the program.",
        "If you have completed all the steps and the program has been removed, click the 'Continue' button.",
        "If you have canceled the uninstall wizard, please click the 'Cancel' button."}},
      {IDD_UNINSTALL_FAILED,
       "Uninstall Process Finished",
       IDB_ERROR,
       IDOK,
       {{IDC_CREATE_BACKUP, "Create Backup", kCheck},
        {IDOK, "Remove", kDefault},
        {IDCANCEL, "Cancel", kButton}},
       {"Uninstall process has completed. However, it didn't remove the application from the uninstall list. "
        "To keep your system clean, this wizard could remove the application from the uninstall list for "
        "you. ",
        "In most cases removing the application from the uninstall list shouldn't make any harm to your "
        "computer. However, you might not be able to modify, repair or uninstall this program later. This "
        "wizard can create a backup file if necessary.",
        "If you are unsure how to proceed, it is recommended for you to press 'Cancel' button. You will be "
        "able to remove the application from the uninstall list at any time later."}},
      {IDD_UNINSTALL_SUCCESSFUL,
       "Uninstall Process Finished",
       IDB_UNINSTALL_DONE,
       IDOK,
       {{IDOK, "OK", kDefault}},
       {"The uninstall wizard has completed the uninstall process. The application has been removed from "
        "your "
        "computer and the uninstall list."}},
      {IDD_OFFER_UNINSTALL,
       "Uninstall Application",
       IDB_UNINSTALL_RUNNING,
       IDOK,
       {{IDOK, "Yes", kDefault}, {IDCANCEL, "No", kButton}},
       {"You should only remove the application from the uninstall list when you are sure that it is "
        "impossible to uninstall it.",
        "Would you like to try to uninstall the application before removing it from the uninstall list? "
        "(recommended)"}},
      {IDD_DELETE_FROM_LIST,
       "Delete from List",
       IDB_UNINSTALL,
       IDYES,
       {{IDC_CREATE_BACKUP, "Create Backup", kCheck}, {IDYES, "Yes", kDefault}, {IDNO, "No", kButton}},
       {"This step will delete the selected application from uninstall list.  Do you want to continue?"}},
      {IDD_SIMPLE_REPORT,
       "Simple Report",
       0,
       IDOK,
       {{IDC_SHORT_FORMAT, "Short Format (program name only)", kRadio},
        {IDC_LONG_FORMAT, "Long Format (program name, uninstall command and program status)", kRadio},
        {IDOK, "OK", kDefault},
        {IDCANCEL, "Cancel", kButton}},
       {"Simple report is the fastest option when you need a report about software status on your computer.",
        "Note: You should use Web Report command instead if need formatted, colored and customizable "
        "report."}},
      {IDD_ERROR,
       "Error",
       IDB_ERROR,
       IDCANCEL,
       {{IDC_ERROR_TEXT, "", kOther}, {IDC_ERROR_COPY, "Copy", kButton}, {IDCANCEL, "Close", kDefault}},
       {"Description",
        "The operation could not be completed because an unexpected error occured. See the details below."}},
      {IDD_ABOUT,
       "About Vemo Reverezaviv 2006",
       IDB_ABOUT,
       IDOK,
       {{IDOK, "OK", kDefault}},
       {"Vemo Reverezaviv 2006"}},
  };

  for (const DialogSpec& dialogWanted : dialogs) {
    SCOPED_TRACE("dialog " + std::to_string(dialogWanted.id));
    // No parent is given, and the dialog is created modeless so it can be inspected and destroyed
    // without running a message loop.
    HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(dialogWanted.id), nullptr, InertDlgProc, 0);
    ASSERT_NE(nullptr, dialog);
    EXPECT_EQ(dialogWanted.caption, TextOf(dialog));

    // WM_GETFONT returns the font the template's font statement set for the dialog.
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA logFont = {};
    GetObjectA(font, sizeof logFont, &logFont);
    EXPECT_STREQ("Tahoma", logFont.lfFaceName);

    // DM_GETDEFID puts the default button's id in the low word and DC_HASDEFID in the high word;
    // MAKELRESULT builds the same value. For IDOK that is 1 with DC_HASDEFID above it.
    EXPECT_EQ(MAKELRESULT(dialogWanted.defaultId, DC_HASDEFID), SendMessageA(dialog, DM_GETDEFID, 0, 0));

    for (const ControlSpec& control : dialogWanted.controls) {
      HWND child = GetDlgItem(dialog, control.id);
      ASSERT_NE(nullptr, child) << control.id;
      // Texts must match exactly; an empty expected text means the template gives the control no
      // text.
      EXPECT_EQ(control.text, TextOf(child)) << control.id;
      if (control.buttonType != kOther) {
        // BS_TYPEMASK keeps only the button type, so tab-stop, group and other style bits do not
        // affect the comparison.
        EXPECT_EQ(control.buttonType, GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK) << control.id;
      }
    }

    std::vector<std::string> texts;
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&texts));
    // Each label must equal the whole text of some child window, trailing spaces included; where
    // it sits among the children is not checked.
    for (const char* text : dialogWanted.texts) {
      bool present = false;
      for (const std::string& t : texts) present = present || t == text;
      EXPECT_TRUE(present) << text;
    }

    PictureSearch pictures;
    EnumChildWindows(dialog, CollectPictures, reinterpret_cast<LPARAM>(&pictures));
    // A dialog with a picture must hold exactly one bitmap static, showing the same pixels as its
    // resource. For dialogs with bitmapId 0, bitmap statics are not checked.
    if (dialogWanted.bitmapId) {
      ASSERT_EQ(1u, pictures.bitmaps.size());
      HBITMAP expected = LoadBitmapA(Module(), MAKEINTRESOURCEA(dialogWanted.bitmapId));
      EXPECT_TRUE(SamePixels(expected, pictures.bitmaps[0]));
      DeleteObject(expected);
    }
    // Any icon static found must have loaded its icon.
    for (HICON icon : pictures.icons) EXPECT_NE(nullptr, icon);
    DestroyWindow(dialog);
  }
}

TEST(DialogResources, ControlsThatShowUserTextOrChoices) {
  HWND begin = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_UNINSTALL_BEGIN), nullptr, InertDlgProc, 0);
  ASSERT_NE(nullptr, begin);
  // A display name such as "Tom & Jerry" must show its ampersand, not underline the next letter.
  EXPECT_TRUE(GetWindowLongA(GetDlgItem(begin, IDC_PROGRAM_NAME), GWL_STYLE) & SS_NOPREFIX);
  DestroyWindow(begin);

  HWND error = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_ERROR), nullptr, InertDlgProc, 0);
  ASSERT_NE(nullptr, error);
  // The error details box must be a multiline, read-only edit with a vertical scroll bar.
  LONG style = GetWindowLongA(GetDlgItem(error, IDC_ERROR_TEXT), GWL_STYLE);
  EXPECT_TRUE(style & ES_MULTILINE);
  EXPECT_TRUE(style & ES_READONLY);
  EXPECT_TRUE(style & WS_VSCROLL);
  DestroyWindow(error);

  // The two format buttons form one group, so choosing one clears the other.
  HWND report = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_SIMPLE_REPORT), nullptr, InertDlgProc, 0);
  ASSERT_NE(nullptr, report);
  // Long is checked first so that the click on Short has a checked sibling to clear. BM_CLICK acts
  // like a real press, so the auto radio button's own handling of its group is what is tested.
  CheckRadioButton(report, IDC_SHORT_FORMAT, IDC_LONG_FORMAT, IDC_LONG_FORMAT);
  SendMessageA(GetDlgItem(report, IDC_SHORT_FORMAT), BM_CLICK, 0, 0);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(report, IDC_SHORT_FORMAT));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(report, IDC_LONG_FORMAT));
  DestroyWindow(report);
}
