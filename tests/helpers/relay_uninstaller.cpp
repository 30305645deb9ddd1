// Stands in for an uninstaller that hands its work on, as many do: it copies itself into a folder,
// starts the copy and ends at once; the last copy of the chain does the work.
//
//   relay_uninstaller.exe [/hops:<n>] [/dir:<folder>] [/wait:<ms>] [/delete:<HKLM or HKCU key path>]
//                         [/done:<file>] [/linger:<ms>] [/exit:<code>]
//
// /hops: how many copies come before the one that works (0: this one works); they go into /dir:
// (the temporary folder when not given). The worker waits /wait: ms, deletes the key /delete: names
// (a path such as HKLM\Software\...\Uninstall\App), writes /done:, goes on running for /linger: ms
// (a helper an uninstaller leaves behind) and exits with /exit:. The
// relays exit with 0, as self-copying uninstallers do, whatever the worker later does.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Options {
  int hops = 0;
  std::string dir, deleteKey, done;
  DWORD wait = 0, linger = 0;
  int exitCode = 0;
};

std::vector<std::string> Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; wide && i < count; ++i) {
    char text[2048] = "";
    WideCharToMultiByte(CP_ACP, 0, wide[i], -1, text, sizeof text, nullptr, nullptr);
    arguments.push_back(text);
  }
  LocalFree(wide);
  return arguments;
}

std::string ValueOf(const std::string& argument, const char* name) {
  const std::string prefix = std::string("/") + name + ":";
  return argument.compare(0, prefix.size(), prefix) == 0 ? argument.substr(prefix.size()) : std::string();
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Options options;
  for (const std::string& a : Arguments()) {
    if (!ValueOf(a, "hops").empty()) options.hops = std::atoi(ValueOf(a, "hops").c_str());
    if (!ValueOf(a, "dir").empty()) options.dir = ValueOf(a, "dir");
    if (!ValueOf(a, "wait").empty()) options.wait = static_cast<DWORD>(std::atol(ValueOf(a, "wait").c_str()));
    if (!ValueOf(a, "delete").empty()) options.deleteKey = ValueOf(a, "delete");
    if (!ValueOf(a, "done").empty()) options.done = ValueOf(a, "done");
    if (!ValueOf(a, "exit").empty()) options.exitCode = std::atoi(ValueOf(a, "exit").c_str());
    if (!ValueOf(a, "linger").empty())
      options.linger = static_cast<DWORD>(std::atol(ValueOf(a, "linger").c_str()));
  }
  if (options.hops > 0) {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string dir = options.dir;
    if (dir.empty()) {
      char temp[MAX_PATH] = "";
      GetTempPathA(MAX_PATH, temp);
      dir = temp;
    }
    // A backslash before the closing quote of "/dir:...\" would escape the quote.
    while (!dir.empty() && dir.back() == '\\') dir.pop_back();
    const std::string copy = dir + "\\relay-" + std::to_string(GetCurrentProcessId()) + ".exe";
    if (!CopyFileA(self, copy.c_str(), FALSE)) return 90;
    std::string line = Quote(copy) + " /hops:" + std::to_string(options.hops - 1) + " " +
                       Quote("/dir:" + dir) + " /wait:" + std::to_string(options.wait) +
                       " /linger:" + std::to_string(options.linger) +
                       " /exit:" + std::to_string(options.exitCode);
    if (!options.deleteKey.empty()) line += " " + Quote("/delete:" + options.deleteKey);
    if (!options.done.empty()) line += " " + Quote("/done:" + options.done);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      return 91;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
  }
  Sleep(options.wait);
  if (!options.deleteKey.empty()) {
    const std::size_t slash = options.deleteKey.find('\\');
    const std::string root = options.deleteKey.substr(0, slash);
    HKEY rootKey = root == "HKCU" ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (SHDeleteKeyA(rootKey, options.deleteKey.substr(slash + 1).c_str()) != ERROR_SUCCESS) return 92;
  }
  if (!options.done.empty()) {
    HANDLE file = CreateFileA(options.done.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 93;
    CloseHandle(file);
  }
  Sleep(options.linger);
  return options.exitCode;
}
