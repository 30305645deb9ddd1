// Install and trace as the user meets it: File, "Install and Trace ..." (command 823), the open
// dialog, the installer's command line, the "Tracing" window with its pause for a first run, Finish and
// Cancel; every dialog answered through the dialog driver, the stand-in installer a real child process.
#include "workflows/trace_window_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup_file_win.h"
#include "backup/trace_store_win.h"
#include "resources/resource.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"
#include "workflows/trace_record.h"
#include "workflows/trace_walk_win.h"

namespace {

// Any path with attributes counts, whether it is a folder or a file.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class TraceWindowTest : public GuiFixture {
 protected:
  void Prepare() override {
    // The base preparation runs first, and the trace overrides are set after it.
    GuiFixture::Prepare();
    Backup_SetDirectoryForTests(backups.path().c_str());
    programFiles = files.path() + "\\Program Files";
    appData = files.path() + "\\AppData";
    // Vendor and AppData exist beforehand, so neither folder can appear as created in the trace.
    files.Touch("Program Files\\Vendor\\other.exe");
    files.Touch("AppData\\keep.txt");
    TracePlaces places;
    places.folders = {programFiles, appData};
    // No skip list here, so everything under AppData is traced, including the first-run file.
    places.keys = {{kTraceHKLM, "Software", {}}, {kTraceHKCU, "Software", {}}};
    TraceWalk_SetPlacesForTests(&places);
  }
  void TearDown() override {
    // The base teardown runs before the overrides are cleared.
    GuiFixture::TearDown();
    TraceWalk_SetPlacesForTests(nullptr);
    Backup_SetDirectoryForTests(nullptr);
  }
  // The stand-in installer's command line: a program file and an uninstall entry, then /wait.
  std::string Arguments() {
    const std::string entry =
        sandbox.ScratchPath() + "\\HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tern";
    return "\"/file:" + programFiles + "\\Vendor\\Tern\\tern.exe\" \"/value:" + entry +
           "|DisplayName|Tern Editor\" \"/value:" + entry + "|UninstallString|notepad.exe\"";
  }
  // The store lives in a traces folder inside the backup directory set in Prepare.
  std::vector<std::string> Traces() { return NamesIn(backups.path() + "\\traces\\*"); }
  // The open dialog and the installer's command line, answered.
  void ChooseInstaller(DialogDriver& driver, const std::string& arguments) {
    // The open dialog and the command-line dialog share one title. Expectations are matched in
    // order: first the file is chosen, then the command line is answered.
    driver.Expect("Install and Trace").SetFileName(gui::HelperPath("trace_installer.exe")).Press(IDOK);
    driver.Expect("Install and Trace")
        .Check([](DialogView& d) {
          // The command-line dialog must show the chosen installer and start with empty arguments.
          EXPECT_NE(std::string::npos, d.Text(IDC_TRACE_INSTALLER).find("trace_installer.exe"));
          EXPECT_EQ("", d.Text(IDC_TRACE_ARGUMENTS));
        })
        .SetText(IDC_TRACE_ARGUMENTS, arguments)
        .Press(IDOK);
  }

  TempDir backups;
  std::string programFiles, appData;
};

TEST_F(TraceWindowTest, FinishRecordsWhatTheInstallerAndTheFirstRunAddedAndListsTheNewEntry) {
  const std::string firstRun = appData + "\\Tern\\first-run.ini";
  DialogDriver driver;
  ChooseInstaller(driver, Arguments());
  driver.Expect("Tracing")
      .WaitUntil([](DialogView& d) { return d.IsEnabled(IDOK); })
      .Check([&firstRun](DialogView& d) {
        EXPECT_EQ(kTracingFinished, d.Text(IDC_TRACE_STATUS));
        EXPECT_EQ("Finish", d.Text(IDOK));
        EXPECT_TRUE(d.IsEnabled(IDCANCEL));
        // The program's first start, during the pause.
        CreateDirectoryA((firstRun.substr(0, firstRun.rfind('\\'))).c_str(), nullptr);
        HANDLE file = CreateFileA(firstRun.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
      })
      .Press(IDOK);
  std::string message;
  driver.Expect("Install and Trace")
      .WithText("was recorded")
      .Check([&message](DialogView& d) { message = d.MessageText(); })
      .Press(IDOK);
  // Every answer is queued first. SendCommand then runs the whole flow, and the driver answers
  // each dialog as it appears.
  gui::SendCommand(CMD_INSTALL_AND_TRACE);
  EXPECT_TRUE(driver.AllAnswered());

  ASSERT_EQ((std::vector<std::string>{"trace0000.txt"}), Traces()) << "the trace, and nothing else";
  const std::string path = backups.path() + "\\traces\\trace0000.txt";
  EXPECT_EQ("The install of Tern Editor was recorded in\r\n" + path + ".", message);
  std::vector<std::string> created;
  TraceHeader header;
  ASSERT_TRUE(TraceStore_Read(
      path, [&header](const TraceHeader& h) { header = h; },
      [&created](const TraceRecord& r) {
        if (r.kind == TraceRecordKind::kCreatedFile || r.kind == TraceRecordKind::kCreatedFolder)
          created.push_back(r.path);
        if (r.kind == TraceRecordKind::kEntry) created.push_back("entry " + r.path + " " + r.name);
      }));
  std::sort(created.begin(), created.end());
  // Vendor and AppData existed before, so only the two Tern folders and the two new files are
  // listed. The entry is keyed by its uninstall key name, Tern.
  EXPECT_EQ((std::vector<std::string>{appData + "\\Tern", firstRun, programFiles + "\\Vendor\\Tern",
                                      programFiles + "\\Vendor\\Tern\\tern.exe", "entry Tern Tern Editor"}),
            created);
  EXPECT_EQ(gui::HelperPath("trace_installer.exe"), header.installer);
  EXPECT_EQ(Arguments(), header.arguments);
  EXPECT_TRUE(pane::SelectRowNamed("Tern Editor")) << "the list was read again";
  // The date is the first ten characters of the start time. The 2 files are tern.exe and
  // first-run.ini, and the 1 key is the Tern uninstall key.
  EXPECT_NE(std::string::npos, pane::DetailsText().find("Traced install: " + header.started.substr(0, 10) +
                                                        ", 2 files, 1 registry key"));
}

TEST_F(TraceWindowTest, CancelKeepsNothingAndNeverEndsTheInstaller) {
  {  // In the pause: the installer has done its work, which stays; no trace.
    DialogDriver driver;
    ChooseInstaller(driver, Arguments());
    // Cancel in the pause still leaves the installer's file in place, but no trace is kept.
    driver.Expect("Tracing").WaitUntil([](DialogView& d) { return d.IsEnabled(IDOK); }).Press(IDCANCEL);
    gui::SendCommand(CMD_INSTALL_AND_TRACE);
    EXPECT_TRUE(driver.AllAnswered());
  }
  EXPECT_TRUE(Traces().empty());
  EXPECT_TRUE(Exists(programFiles + "\\Vendor\\Tern\\tern.exe"));

  // While the installer still runs: the window closes at once, the installer goes on to its end.
  DeleteFileA((programFiles + "\\Vendor\\Tern\\tern.exe").c_str());
  const std::string later = programFiles + "\\Later\\later.txt";
  DialogDriver waiting;
  // /wait:1500 keeps the child running long enough for Cancel to arrive while it is still working.
  ChooseInstaller(waiting, "/wait:1500 \"/file:" + later + "\"");
  waiting.Expect("Tracing")
      .WaitUntil([](DialogView& d) { return d.Text(IDC_TRACE_STATUS) == kTracingWaiting; })
      .Check([](DialogView& d) { EXPECT_FALSE(d.IsEnabled(IDOK)) << "no Finish before the installer ends"; })
      .Press(IDCANCEL);
  gui::SendCommand(CMD_INSTALL_AND_TRACE);
  EXPECT_TRUE(waiting.AllAnswered());
  EXPECT_TRUE(Traces().empty());
  // Waits up to 10 s for the child to write its file. The file only appears if the child was not
  // ended when the window closed.
  gui::WaitUntil([&later] { return Exists(later); }, 10000);
  EXPECT_TRUE(Exists(later)) << "the installer was left to finish";
}

TEST_F(TraceWindowTest, CancelInTheOpenDialogOrTheCommandLineRunsNothing) {
  DialogDriver driver;
  // Cancel in the open dialog ends the command at once. The second SendCommand then consumes the
  // next two expectations.
  driver.Expect("Install and Trace").Press(IDCANCEL);
  gui::SendCommand(CMD_INSTALL_AND_TRACE);
  driver.Expect("Install and Trace").SetFileName(gui::HelperPath("trace_installer.exe")).Press(IDOK);
  driver.Expect("Install and Trace").SetText(IDC_TRACE_ARGUMENTS, Arguments()).Press(IDCANCEL);
  gui::SendCommand(CMD_INSTALL_AND_TRACE);
  EXPECT_TRUE(driver.AllAnswered());
  // Cancel in the command-line dialog starts nothing, so the installer's file never appears.
  EXPECT_FALSE(Exists(programFiles + "\\Vendor\\Tern\\tern.exe"));
  EXPECT_TRUE(Traces().empty());
}

}  // namespace
