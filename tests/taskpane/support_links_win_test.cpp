// Support links in the running shell: which of 804-806 the selected program enables in the menu and
// on the toolbar, what the commands describe, and what they open, from which directory.
#include "taskpane/support_links_win.h"

#include <gtest/gtest.h>

#include <string>

#include "resources/resource.h"
#include "app/commands_win.h"
#include "shell/error_dialog_win.h"
#include "app/main_window_win.h"
#include "tests/support/dialog_driver_win.h"
#include "tests/support/golden.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

namespace {

// Commands and their descriptions are matched by index in these two arrays.
constexpr int kSupportCommands[] = {CMD_HELP_ON_APPLICATION, CMD_APPLICATION_SUPPORT, CMD_APPLICATION_README};
constexpr const char* kDescriptions[] = {"View Help", "View Online Support page", "View Readme"};

// Builds an entry whose key and display name are the same string, then adds the given registry
// values.
EntrySpec WithValues(const std::string& key, std::vector<RegValueSpec> values) {
  EntrySpec entry = gui::Entry(key, key);
  for (RegValueSpec& v : values) entry.values.push_back(std::move(v));
  return entry;
}

class SupportLinksTest : public GuiFixture {
 protected:
  void Prepare() override {
    // A path inside the temporary folder that the relative readme is resolved against.
    installDir = files.path() + "\\Install Dir";
    sandbox.AddEntry(WithValues("Help Only", {{"HelpLink", "http://help.example.com/"}}));
    sandbox.AddEntry(WithValues("All Three", {{"HelpLink", "http://help.example.com/"},
                                              {"URLInfoAbout", "http://www.example.com/"},
                                              {"Readme", "C:\\All\\readme.txt"}}));
    sandbox.AddEntry(WithValues("Support And Readme",
                                {{"URLInfoAbout", "http://www.example.com/"}, {"Readme", "readme.txt"}}));
    sandbox.AddEntry(WithValues("Long Links", {{"HelpLink", "http://" + std::string(1017, 'h')},
                                               {"URLInfoAbout", "http://" + std::string(1016, 's')}}));
    sandbox.AddEntry(WithValues("No Links", {}));
    sandbox.AddEntry(
        WithValues("Relative Readme", {{"Readme", "readme.exe"}, {"InstallLocation", installDir}}));
    // The help file named here is never created, so opening it fails.
    sandbox.AddEntry(WithValues("Missing Help", {{"HelpLink", files.File("missing.chm")}}));
  }

  // Enabled in the menu and on the toolbar, described in the status bar and as a tooltip: all agree.
  void ExpectAvailable(const std::string& program, bool help, bool support, bool readme) {
    // For each command the menu's gray state, the toolbar button, the status description and the
    // tooltip must all agree.
    const bool expected[] = {help, support, readme};
    for (int i = 0; i < 3; ++i) {
      const int id = kSupportCommands[i];
      EXPECT_EQ(!expected[i], gui::MenuItemGrayed(id)) << program << ", command " << id;
      EXPECT_EQ(expected[i], gui::ToolbarButtonEnabled(id)) << program << ", command " << id;
      // An unavailable command has a null description and an empty tooltip.
      const char* description = GetCommandDescription(static_cast<unsigned long>(id));
      EXPECT_STREQ(expected[i] ? kDescriptions[i] : nullptr, description) << program << ", command " << id;
      EXPECT_EQ(expected[i] ? kDescriptions[i] : "", gui::ToolTipText(id)) << program << ", command " << id;
    }
  }

  std::string installDir;
};

}  // namespace

TEST_F(SupportLinksTest, EachCommandIsEnabledByItsOwnLink) {
  struct Case {
    const char* program;
    bool help, support, readme;
  };
  const Case cases[] = {
      {"Help Only", true, false, false},
      {"All Three", true, true, true},
      {"Support And Readme", false, true, true},
      // 1024 characters do not fit the 1024-byte text: no link; 1023 do.
      {"Long Links", false, true, false},
      {"No Links", false, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(pane::SelectRowNamed(c.program)) << c.program;
    ExpectAvailable(c.program, c.help, c.support, c.readme);
    // An enabled support command must also have left its link in global_OnlineSupport.
    if (c.support) {
      EXPECT_NE('\0', global_OnlineSupport[0]);
    }
  }
  ASSERT_TRUE(pane::SelectRowNamed("Long Links"));
  // The 1023-character support link is kept whole, not cut.
  EXPECT_EQ("http://" + std::string(1016, 's'), global_OnlineSupport) << "1023 characters are kept whole";
}

TEST_F(SupportLinksTest, NoSelectionGraysAllThree) {
  // Selecting first makes the commands enabled, so the gray state checked next comes from clearing
  // the selection.
  ASSERT_TRUE(pane::SelectRowNamed("All Three"));
  gui::ClearSelection();
  gui::PumpMessages();
  ExpectAvailable("no selection", false, false, false);
  // Clearing the selection also empties the working directory kept for the readme.
  EXPECT_STREQ("", global_WorkingDirectory);
}

TEST_F(SupportLinksTest, ReadmeRelativeToTheInstallLocationOpensFromThere) {
  const std::string viewer = files.Touch("Install Dir\\readme.exe");
  // The helper copied under the readme's name records its arguments and working directory into the
  // files named by the environment variables.
  ASSERT_TRUE(CopyFileA(gui::HelperPath("record_args.exe").c_str(), viewer.c_str(), FALSE));
  const std::string recordFile = files.File("args.txt");
  const std::string cwdFile = files.File("cwd.txt");
  SetEnvironmentVariableA("RECORD_ARGS_OUT", recordFile.c_str());
  SetEnvironmentVariableA("RECORD_ARGS_CWD", cwdFile.c_str());

  ASSERT_TRUE(pane::SelectRowNamed("Relative Readme"));
  DialogDriver driver;  // a launch that works shows no dialog
  gui::PressKey('R', true);
  // Waits for the helper's output file, since the launch does not finish before PressKey returns.
  const std::string recorded = gui::WaitForFileText(recordFile);
  // Cleared before any assertion can return early and leave them set.
  SetEnvironmentVariableA("RECORD_ARGS_OUT", nullptr);
  SetEnvironmentVariableA("RECORD_ARGS_CWD", nullptr);
  ASSERT_FALSE(recorded.empty()) << "the readme was not started";
  // Compared case-insensitively, since Windows paths may differ in case.
  EXPECT_EQ(0, lstrcmpiA(installDir.c_str(), ReadBinaryFile(cwdFile).c_str()))
      << "started in " << ReadBinaryFile(cwdFile) << ", expected " << installDir;
  EXPECT_NE(std::string::npos, recorded.find("readme.exe")) << recorded;
}

TEST_F(SupportLinksTest, LinkThatCannotBeOpenedIsReported) {
  ASSERT_TRUE(pane::SelectRowNamed("Missing Help"));
  DialogDriver driver;
  driver.Expect("Error")
      .Check([&](DialogView& d) {
        // The dialog text must match exactly, including its CRLF line breaks and the system's
        // file-not-found message.
        EXPECT_EQ("Couldn't open document " + files.File("missing.chm") +
                      "\r\nThe following error(s) occured:\r\nThe specified file was not found.",
                  d.Text(IDC_ERROR_TEXT));
      })
      .Press(IDCANCEL);
  gui::PressKey('H', true);
  EXPECT_TRUE(driver.AllAnswered());
}

TEST_F(SupportLinksTest, CommandsWithoutALinkOpenNothing) {
  ASSERT_TRUE(pane::SelectRowNamed("No Links"));
  DialogDriver driver;  // nothing is started, so nothing can fail
  // Each command reports 1 even though it has no link to open.
  for (int id : kSupportCommands) EXPECT_EQ(1, GUI_OnCommand(static_cast<unsigned short>(id), 0));
  gui::PumpMessages();
  // No dialog appeared, so nothing was launched and nothing failed.
  EXPECT_TRUE(driver.Seen().empty());
}
