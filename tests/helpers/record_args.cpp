// Writes its own command line (GetCommandLineA, unchanged) to the file named by the environment
// variable RECORD_ARGS_OUT and exits. The launch tests start it through the shell and read back what
// it was given; the file is written under another name and renamed, so a reader never sees half.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char out[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("RECORD_ARGS_OUT", out, sizeof out);
  if (length == 0 || length >= sizeof out) return 1;
  const std::string partial = std::string(out) + ".partial";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) return 1;
  const char* line = GetCommandLineA();
  std::fwrite(line, 1, std::strlen(line), f);
  std::fclose(f);
  return MoveFileExA(partial.c_str(), out, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
