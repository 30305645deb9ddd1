// Feeds arbitrary bytes to the uninstall command analysis as a command text, and holds its verdict to
// the existence questions it asked. The probe answers from the input's first byte (the n-th question
// gets bit n mod 8), so every answer pattern is reached, and records each question. Then:
//   - what the analysis hands out (the command, the files) lies inside its buffer, in lower case;
//   - no command, no question and not suspicious;
//   - the first question is about the command (as a full path when it is one, else through the
//     executable search), the following ones about the collected files in order, as full paths;
//   - it stops at the first "missing", and the verdict is suspicious exactly when one was missing;
//     with nothing missing, every file was asked about.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/uninstall_command.h"

namespace {

struct Question {
  bool fullPath;
  std::string path;
  bool exists;
};

struct Probe {
  unsigned answers;
  std::vector<Question> asked;
};

bool Ask(bool fullPath, const char* path, void* context) {
  Probe& probe = *static_cast<Probe*>(context);
  const bool exists = ((probe.answers >> (probe.asked.size() % 8)) & 1) != 0;
  probe.asked.push_back({fullPath, path, exists});
  return exists;
}
bool ExistsFullPath(const char* path, void* context) { return Ask(true, path, context); }
bool ExistsShortName(const char* name, void* context) { return Ask(false, name, context); }

bool InsideBuf(const char* p) { return p >= Buf && p < Buf + kCommandBufSize; }

bool HasUpperCase(const char* text) {
  for (; *text; ++text)
    if (*text >= 'A' && *text <= 'Z') return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // c_str() stops at an embedded NUL
  Probe probe = {size ? data[0] : 0u, {}};
  const FileProbe files = {ExistsFullPath, ExistsShortName, &probe};
  const int suspicious = AnalyseUninstallString(text.c_str(), files);

  if (!text.c_str()[0] || !bCommandStringLoaded) {
    if (suspicious || !probe.asked.empty()) std::abort();
    return 0;
  }
  if (!Command || !InsideBuf(Command) || HasUpperCase(Command)) std::abort();
  if (FileCount < 0 || FileCount > kMaxCommandFiles) std::abort();
  for (int i = 0; i < FileCount; ++i)
    if (!InsideBuf(Files[i]) || HasUpperCase(Files[i])) std::abort();

  if (probe.asked.empty() || probe.asked.size() > static_cast<std::size_t>(FileCount) + 1) std::abort();
  const Question& command = probe.asked[0];
  if (command.path != Command || command.fullPath != (IsThatFullPath(Command) != 0)) std::abort();
  for (std::size_t i = 1; i < probe.asked.size(); ++i)
    if (!probe.asked[i].fullPath || probe.asked[i].path != Files[i - 1]) std::abort();
  for (std::size_t i = 0; i + 1 < probe.asked.size(); ++i)
    if (!probe.asked[i].exists) std::abort();  // asked on after a missing one
  const bool missing = !probe.asked.back().exists;
  if ((suspicious != 0) != missing) std::abort();
  if (!missing && probe.asked.size() != static_cast<std::size_t>(FileCount) + 1) std::abort();
  return 0;
}
