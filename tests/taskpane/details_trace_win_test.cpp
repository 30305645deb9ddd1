// The details page of a traced program: one more line, from the newest trace that names its entry.
#include <gtest/gtest.h>

#include <string>

#include "backup/backup_file_win.h"
#include "backup/trace_store_win.h"
#include "taskpane/taskpane_win.h"
#include "tests/support/gui_fixture_win.h"
#include "tests/support/taskpane_view_win.h"

namespace {

// Points the backup directory at a temporary one and writes three traces for Tern; Plain Program
// gets none.
class DetailsTraceTest : public GuiFixture {
 protected:
  void Prepare() override {
    // Traces are written to and read from this directory, so none from the machine's real backups
    // take part.
    Backup_SetDirectoryForTests(backups.path().c_str());
    sandbox.AddEntry(gui::Entry("Tern", "Tern Editor"));
    sandbox.AddEntry(gui::Entry("Plain", "Plain Program"));
    // Only the trace written second has the latest start time, so the page must pick the newest by
    // time, not by write order.
    Write("2024-02-01 09:00:00", "TERN", 5, 5);
    Write("2024-05-06 10:11:12", "Tern", 1, 2);  // the newest
    Write("2024-03-01 09:00:00", "Tern", 7, 7);
  }
  void TearDown() override {
    GuiFixture::TearDown();
    // Reset after the base tear-down, so later tests use the default directory again.
    Backup_SetDirectoryForTests(nullptr);
  }
  // Writes one committed trace: a header with the given times, an entry record naming the key,
  // then `files` created-file records followed by `keys` created-key records.
  static void Write(const std::string& started, const std::string& key, int files, int keys) {
    TraceFileWriter writer;
    TraceHeader header;
    header.installer = "C:\\Setups\\tern.exe";
    header.started = header.finished = started;
    ASSERT_TRUE(writer.Open() && writer.Header(header));
    TraceRecord record;
    record.kind = TraceRecordKind::kEntry;
    record.path = key;
    writer.Record(record);
    for (int i = 0; i < files + keys; ++i) {
      // Indices below files are files and the rest are keys: 1 file and 2 keys give three records.
      record.kind = i < files ? TraceRecordKind::kCreatedFile : TraceRecordKind::kCreatedKey;
      record.path = "Software\\Tern\\" + std::to_string(i);
      writer.Record(record);
    }
    std::string path;
    ASSERT_TRUE(writer.Commit(&path));
  }
  TempDir backups;
};

TEST_F(DetailsTraceTest, ATracedProgramSaysWhenAndHowMuchItsInstallCreated) {
  ASSERT_TRUE(pane::SelectRowNamed("Tern Editor"));
  // The extra line shows the date part of the newest trace's start and its counts, with "file"
  // singular for 1 and "keys" plural for 2.
  EXPECT_EQ((std::vector<pane::TextRun>{{"Application: ", true, kTaskPaneBlue},
                                        {"Tern Editor\r\n", false, kTaskPaneBlue},
                                        {"Traced install: ", true, kTaskPaneBlue},
                                        {"2024-05-06, 1 file, 2 registry keys\r\n", false, kTaskPaneBlue}}),
            pane::DetailsRuns());
  ASSERT_TRUE(pane::SelectRowNamed("Plain Program"));
  EXPECT_EQ("Application: Plain Program\r\n", pane::DetailsText()) << "no trace, no line";
}

}  // namespace
