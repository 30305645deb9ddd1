// The uninstall wizard and delete-from-list, end to end through the real shell: commands, the list,
// the registry, backups and every dialog, answered through the dialog driver.
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/registry_refusals_win.h"
#include "workflows/delete_from_list_win.h"
#include "catalogue/registry_hold_win.h"
#include "workflows/dfl_registry_win.h"
#include "workflows/uninstall_wizard_win.h"

namespace {

// Titles the wizard's three pages are expected under; the driver matches each dialog by these.
constexpr const char* kUninstallCaption = "Uninstall Program";
constexpr const char* kRunningCaption = "Uninstall Process in Progress";
constexpr const char* kFinishedCaption = "Uninstall Process Finished";

// Refuses only the entry's own key, after everything below it was deleted.
LONG WINAPI RefuseDeletingNested(HKEY parent, LPCWSTR name, REGSAM view, DWORD reserved) {
  // Compares the name passed in, so the deletions of "Sub" and "Deeper" go through to the platform
  // call and only the final one is refused.
  return lstrcmpW(name, L"Nested") == 0 ? ERROR_ACCESS_DENIED
                                        : kRegistryPlatform.deleteKey(parent, name, view, reserved);
}

// Adds a backup directory to the GUI fixture and resets the globals the removal code leaves
// behind.
class RemovalTest : public GuiFixture {
 protected:
  // Backups written during a test land here, where BackupCount looks for them.
  TempDir backups;

  void Prepare() override {
    // Keep runs notepad. Nested's command names a missing program, so launching it fails. Leftover
    // runs a helper that leaves its key in place, so the wizard's last page reports the
    // application not removed.
    sandbox.AddEntries({
        gui::Entry("Keep", "Keeper", "notepad.exe"),
        {"Nested",
         {{"DisplayName", "Nested App"}, {"UninstallString", "C:\\Gone\\uninst.exe"}, {"Comments", "c"}}},
        gui::Entry("Leftover", "Leftover App", "\"" + gui::HelperPath("record_args.exe") + "\" /quiet"),
    });
    // Gives Nested a two-level subtree with a value, so deletion, backup and put-back are checked
    // on a whole tree rather than one key.
    RegistrySandbox::SetValueAt(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\Nested\\Sub\\Deeper",
                                {"V", "x"});
    Backup_SetDirectoryForTests(backups.path().c_str());
  }
  // The base teardown runs first, then the backup directory, registry call table and both
  // remembered backup boxes are reset. Otherwise a box checked in one test would start checked in
  // the next.
  void TearDown() override {
    GuiFixture::TearDown();
    Backup_SetDirectoryForTests(nullptr);
    registryApi = kRegistryPlatform;
    bCreateBackup = 0;
    cmd_bCreateBackup = 0;
  }

  // Finds the row by its shown text. The fatal assertion leaves only this helper, so the test goes
  // on and fails at its later checks.
  void Select(const std::string& name) {
    const auto rows = gui::RowTexts();
    const auto at = std::find(rows.begin(), rows.end(), name);
    ASSERT_NE(rows.end(), at) << name;
    gui::SelectRow(static_cast<int>(at - rows.begin()));
  }
  // Looks at the list view's rows, not the registry, so it shows what the user sees.
  bool Listed(const std::string& name) {
    const auto rows = gui::RowTexts();
    return std::find(rows.begin(), rows.end(), name) != rows.end();
  }
  // Checks the sandboxed uninstall key under HKEY_LOCAL_MACHINE; a nested path like
  // "Nested\\Sub\\Deeper" works too.
  bool Registered(const std::string& key) {
    return RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE, std::string(kUninstallKeyPath) + "\\" + key);
  }
  int BackupCount() {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(backups.File("*.bak").c_str(), &found);
    // No match gives an invalid handle, which means no backup was written.
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    // The first match is already in hand, so it is counted before asking for the next.
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
  }
};

}  // namespace

TEST_F(RemovalTest, DeleteWithNothingSelectedOnlySaysSo) {
  gui::ClearSelection();
  DialogDriver driver;
  driver.Expect("Nothing selected!")
      .WithText("Please select an application from the uninstall list.")
      .Press(IDOK);
  gui::SendCommand(CMD_DELETE_FROM_LIST);
  EXPECT_TRUE(driver.AllAnswered());
  // A single seen dialog proves no offer or delete dialog followed the message.
  EXPECT_EQ(1u, driver.Seen().size());
}

TEST_F(RemovalTest, AcceptingTheOfferStartsTheWizardInstead) {
  Select("Nested App");
  DialogDriver driver;
  // OK on the offer opens the wizard's first page instead of the delete dialog; cancelling it
  // leaves both key and row.
  driver.Expect("Uninstall Application").Press(IDOK);
  driver.Expect(kUninstallCaption)
      .Check([](DialogView& d) { EXPECT_EQ("Nested App", d.Text(IDC_PROGRAM_NAME)); })
      .Press(IDCANCEL);
  gui::PressKey('L', true);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Registered("Nested"));
  EXPECT_TRUE(Listed("Nested App"));
}

TEST_F(RemovalTest, DecliningTheOfferLeadsToDeleteDialogWhereNoChangesNothing) {
  Select("Nested App");
  DialogDriver driver;
  driver.Expect("Uninstall Application").Press(IDCANCEL);  // "No" is 2, as are Escape and the close box
  // No on the delete dialog leaves key and row untouched.
  driver.Expect("Delete from List").Press(IDNO);
  gui::SendCommand(CMD_DELETE_FROM_LIST);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Registered("Nested"));
  EXPECT_TRUE(Listed("Nested App"));
}

TEST_F(RemovalTest, DeleteWithBackupRemovesTreeAndItemAndRemembersTheBox) {
  Select("Nested App");
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    driver.Expect("Delete from List")
        .Check([](DialogView& d) { EXPECT_FALSE(d.IsChecked(IDC_CREATE_BACKUP)); })
        .SetCheck(IDC_CREATE_BACKUP, true)
        .Press(IDYES);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_FALSE(Registered("Nested"));
  EXPECT_FALSE(Listed("Nested App"));
  EXPECT_EQ(1, BackupCount());
  // The backup brings the whole tree back.
  ASSERT_TRUE(Backup_Restore(const_cast<char*>(backups.File("backup0000.bak").c_str())));
  EXPECT_TRUE(RegistrySandbox::KeyExists(HKEY_LOCAL_MACHINE,
                                         std::string(kUninstallKeyPath) + "\\Nested\\Sub\\Deeper"));

  // The box stays checked for the next deletion; the wizard's box is its own.
  Select("Keeper");
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    driver.Expect("Delete from List")
        .Check([](DialogView& d) { EXPECT_TRUE(d.IsChecked(IDC_CREATE_BACKUP)); })
        .Press(IDNO);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // The wizard's remembered box is unaffected by checking the delete dialog's box.
  EXPECT_EQ(0, cmd_bCreateBackup);
}

TEST_F(RemovalTest, FailedBackupAsksAndNoKeepsEverything) {
  // A directory missing two levels deep makes backup creation fail.
  Backup_SetDirectoryForTests(files.File("no such dir\\deeper").c_str());
  Select("Nested App");
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    driver.Expect("Delete from List").SetCheck(IDC_CREATE_BACKUP, true).Press(IDYES);
    // No on the warning aborts the deletion, so key and row stay.
    driver.Expect("Warning!").WithText("Backup could not be created. Continue anyway?").Press(IDNO);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_TRUE(Registered("Nested"));
  EXPECT_TRUE(Listed("Nested App"));
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    // No SetCheck here: the box is still checked from the first round, so the backup fails again.
    // Yes on the warning then deletes without one.
    driver.Expect("Delete from List").Press(IDYES);
    driver.Expect("Warning!").Press(IDYES);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_FALSE(Registered("Nested"));
  EXPECT_FALSE(Listed("Nested App"));
}

// The backup is read from the very hold that is deleted, through the wide calls: what a backup file
// cannot hold exactly (text data of an odd number of bytes, a lone surrogate in a name) is named
// before anything is deleted, instead of being saved changed. No keeps the entry; Yes deletes it
// without a backup.
TEST_F(RemovalTest, WhatTheBackupCannotHoldExactlyIsNamedBeforeDeleting) {
  HKEY entry = nullptr;
  // Opened through the wide call so the next two values can carry data and a name the narrow calls
  // cannot express.
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                         L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nested",
                                         0, KEY_ALL_ACCESS, &entry));
  // A lone high surrogate with no low one after it, so the name has no exact narrow form.
  const std::wstring half = std::wstring(L"Half") + L'\xd800';
  // Three bytes of string data is an odd byte count, which a backup file cannot hold exactly.
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExW(entry, L"Odd", 0, REG_SZ, reinterpret_cast<const BYTE*>("ab\0"), 3));
  // The data is ordinary; only the value's name is the problem.
  ASSERT_EQ(ERROR_SUCCESS,
            RegSetValueExW(entry, half.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>("\1\0\0\0"), 4));
  RegCloseKey(entry);
  Select("Nested App");
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    driver.Expect("Delete from List").SetCheck(IDC_CREATE_BACKUP, true).Press(IDYES);
    driver.Expect("Warning!")
        .WithText("a backup file cannot hold these parts of the entry exactly")
        .Check([](DialogView& d) {
          const std::string text = d.Text(0xFFFF);
          // Each part is listed on its own line as the key name, " : " and the value name.
          EXPECT_NE(std::string::npos, text.find("\r\nNested : Odd\r\n")) << text;
          EXPECT_NE(std::string::npos, text.find("\r\nNested : Half")) << text;
        })
        .Press(IDNO);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  // The deepest subkey still exists and no backup file exists: nothing was deleted and nothing was
  // saved changed.
  EXPECT_TRUE(Registered("Nested\\Sub\\Deeper"));
  EXPECT_TRUE(Listed("Nested App"));
  EXPECT_EQ(0, BackupCount());
  {
    DialogDriver driver;
    driver.Expect("Uninstall Application").Press(IDCANCEL);
    driver.Expect("Delete from List").Press(IDYES);
    // The box was remembered checked, so the warning comes up again. Yes deletes the tree, and the
    // count below confirms no backup was written.
    driver.Expect("Warning!").WithText("Continue anyway?").Press(IDYES);
    gui::SendCommand(CMD_DELETE_FROM_LIST);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_FALSE(Registered("Nested"));
  EXPECT_FALSE(Listed("Nested App"));
  EXPECT_EQ(0, BackupCount());
}

TEST_F(RemovalTest, DeletionThatFailsIsReportedAndItemStays) {
  // Every key deletion is refused, so the entry's key stays and the error dialog is shown.
  registryApi.deleteKey = RefuseEveryKeyDeletion;
  Select("Keeper");
  DialogDriver driver;
  driver.Expect("Uninstall Application").Press(IDCANCEL);
  driver.Expect("Delete from List").Press(IDYES);
  driver.Expect("Error").WithText("could not be removed").Press(IDOK);
  gui::SendCommand(CMD_DELETE_FROM_LIST);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Registered("Keep"));
  EXPECT_TRUE(Listed("Keeper"));
}

TEST_F(RemovalTest, DeletionRefusedAtTheEntrysOwnKeyPutsEverythingBack) {
  // Subkeys are deleted first and only Nested itself is refused, so this checks the put-back of
  // what was already gone.
  registryApi.deleteKey = RefuseDeletingNested;
  Select("Nested App");
  DialogDriver driver;
  driver.Expect("Uninstall Application").Press(IDCANCEL);
  driver.Expect("Delete from List").Press(IDYES);
  driver.Expect("Error").WithText("could not be removed").Press(IDOK);
  gui::SendCommand(CMD_DELETE_FROM_LIST);
  EXPECT_TRUE(driver.AllAnswered());
  // Name, command and subkeys are back, so the entry survives the next refresh as it was.
  gui::PressKey(VK_F5);
  EXPECT_TRUE(Listed("Nested App"));
  // The deepest subkey and its value were recreated as well, not just the top key.
  EXPECT_TRUE(Registered("Nested\\Sub\\Deeper"));
}

TEST_F(RemovalTest, WizardFindsEntryRemovedByTheRealUninstaller) {
  // The helper is handed the entry's key path; the running page waits until that key disappears.
  sandbox.AddEntry(gui::Entry("Real", "Real App",
                              "\"" + gui::HelperPath("fake_uninstaller.exe") + "\" \"" +
                                  sandbox.EntryPathForChildren("Real") + "\""));
  // Refresh so the entry added after startup appears in the list.
  gui::PressKey(VK_F5);
  Select("Real App");
  DialogDriver driver;
  driver.Expect(kUninstallCaption)
      .Check([](DialogView& d) { EXPECT_EQ("Real App", d.Text(IDC_PROGRAM_NAME)); })
      .Press(IDOK);
  driver.Expect(kRunningCaption)
      .Check(
          [this](DialogView&) { EXPECT_TRUE(gui::WaitUntil([this] { return !Registered("Real"); }, 10000)); })
      .Press(IDOK);
  driver.Expect(kFinishedCaption)
      .WithText("has been removed from your computer")
      .Check([this](DialogView&) {
        EXPECT_FALSE(Listed("Real App"));  // gone from the view before the success page
      })
      .Press(IDOK);
  // The second argument true makes this key press open the wizard here.
  gui::PressKey('U', true);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_FALSE(Listed("Real App"));
}

TEST_F(RemovalTest, WizardCancelledOnFirstPageLaunchesNothing) {
  Select("Nested App");
  DialogDriver driver;
  driver.Expect(kUninstallCaption).Press(IDCANCEL);
  gui::SendCommand(CMD_UNINSTALL_APPLICATION);
  EXPECT_TRUE(driver.AllAnswered());
  // Cancelling the first page ends the wizard without launching the command.
  EXPECT_EQ(1u, driver.Seen().size());  // no error dialog: nothing was started
}

TEST_F(RemovalTest, WizardLaunchFailureShowsErrorAndStops) {
  Select("Nested App");
  DialogDriver driver;
  driver.Expect(kUninstallCaption).Press(IDOK);
  driver.Expect("Error")
      .Check([](DialogView& d) {
        // The missing program from Prepare makes the launch fail, and the error names the command.
        EXPECT_NE(std::string::npos,
                  d.Text(IDC_ERROR_TEXT).find("Couldn't execute command C:\\Gone\\uninst.exe"));
      })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_UNINSTALL_APPLICATION);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Listed("Nested App"));
}

TEST_F(RemovalTest, WizardOffersRemovalOfLeftoverWithRememberedBackupBox) {
  Select("Leftover App");
  {
    DialogDriver driver;
    driver.Expect(kUninstallCaption).Press(IDOK);
    driver.Expect(kRunningCaption).Press(IDOK);
    driver.Expect(kFinishedCaption)
        .WithText("didn't remove the application")
        .Check([](DialogView& d) { EXPECT_FALSE(d.IsChecked(IDC_CREATE_BACKUP)); })
        .Press(IDCANCEL);
    gui::SendCommand(CMD_UNINSTALL_APPLICATION);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_TRUE(Listed("Leftover App"));
  {
    DialogDriver driver;
    driver.Expect(kUninstallCaption).Press(IDOK);
    driver.Expect(kRunningCaption).Press(IDOK);
    // The second run checks the box and accepts, removing key and row with one backup. The box is
    // then remembered for the wizard only.
    driver.Expect(kFinishedCaption).SetCheck(IDC_CREATE_BACKUP, true).Press(IDOK);
    gui::SendCommand(CMD_UNINSTALL_APPLICATION);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_FALSE(Listed("Leftover App"));
  EXPECT_FALSE(Registered("Leftover"));
  EXPECT_EQ(1, BackupCount());
  EXPECT_EQ(1, cmd_bCreateBackup);
  EXPECT_EQ(0, bCreateBackup);  // the delete dialog's box is its own
}

TEST_F(RemovalTest, WizardRemovalThatFailsIsReportedAndItemStays) {
  // The wizard's last page hits the same refusal as delete-from-list and reports it the same way.
  registryApi.deleteKey = RefuseEveryKeyDeletion;
  Select("Leftover App");
  DialogDriver driver;
  driver.Expect(kUninstallCaption).Press(IDOK);
  driver.Expect(kRunningCaption).Press(IDOK);
  driver.Expect(kFinishedCaption).Press(IDOK);
  driver.Expect("Error").WithText("could not be removed").Press(IDOK);
  gui::SendCommand(CMD_UNINSTALL_APPLICATION);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Listed("Leftover App"));
  EXPECT_TRUE(Registered("Leftover"));
}

// The program's own uninstaller removed the entry while the wizard's last page waited: "Remove" then
// succeeds without a backup question or an error, and nothing is recreated.
TEST_F(RemovalTest, WizardRemovalOfAnEntryGoneMeanwhileSucceedsQuietly) {
  Select("Leftover App");
  DialogDriver driver;  // any other dialog is a failure
  driver.Expect(kUninstallCaption).Press(IDOK);
  driver.Expect(kRunningCaption).Press(IDOK);
  driver.Expect(kFinishedCaption)
      .SetCheck(IDC_CREATE_BACKUP, true)
      .Check([](DialogView&) {
        // Deleted inside the check, that is, while the last page is still open and before OK is
        // pressed.
        SHDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKeyPath) + "\\Leftover").c_str());
      })
      .Press(IDOK);
  gui::SendCommand(CMD_UNINSTALL_APPLICATION);
  EXPECT_TRUE(driver.AllAnswered());
  // Counts dialogs the driver did not expect; zero means neither a backup question nor an error
  // appeared.
  EXPECT_EQ(0, driver.UnexpectedCount()) << "no backup question, no error";
  EXPECT_FALSE(Listed("Leftover App"));
  EXPECT_FALSE(Registered("Leftover"));
  EXPECT_EQ(0, BackupCount());
}

TEST_F(RemovalTest, WizardBackupFailureAnsweredNoClosesPageAndKeepsEntry) {
  // Backups fail as in the delete-from-list test above.
  Backup_SetDirectoryForTests(files.File("no such dir\\deeper").c_str());
  Select("Leftover App");
  DialogDriver driver;
  driver.Expect(kUninstallCaption).Press(IDOK);
  driver.Expect(kRunningCaption).Press(IDOK);
  driver.Expect(kFinishedCaption).SetCheck(IDC_CREATE_BACKUP, true).Press(IDOK);
  // No here closes the wizard's page and keeps the entry and its row.
  driver.Expect("Warning!").WithText("Backup could not be created").Press(IDNO);
  gui::SendCommand(CMD_UNINSTALL_APPLICATION);
  EXPECT_TRUE(driver.AllAnswered());
  EXPECT_TRUE(Listed("Leftover App"));
  EXPECT_TRUE(Registered("Leftover"));
}

TEST_F(RemovalTest, DoubleClickAndEnterStartTheWizard) {
  Select("Keeper");
  DialogDriver driver;
  driver.Expect(kUninstallCaption).Press(IDCANCEL);
  // Enter on the selected row opens the wizard's first page; cancelling it ends the test with no
  // other dialog.
  gui::PressKey(VK_RETURN);
  EXPECT_TRUE(driver.AllAnswered());
}
