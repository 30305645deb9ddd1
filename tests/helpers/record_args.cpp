// Writes its own command line (GetCommandLineA, unchanged) to the file named by the environment
// variable RECORD_ARGS_OUT and exits. The launch tests start it through the shell and read back what
// it was given; the file is written under another name and renamed, so a reader never sees half.
// When RECORD_ARGS_CWD names a file too, its current directory goes there first, so a reader that
// waits for the command line finds both; so does the value of __COMPAT_LAYER (or "<unset>") when
// RECORD_ARGS_LAYER names a file, and its whole environment, one NAME=value a line, when RECORD_ARGS_ENV
// names one. RECORD_ARGS_EXIT, when set, is its exit code.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  char out[MAX_PATH];
  const DWORD length = GetEnvironmentVariableA("RECORD_ARGS_OUT", out, sizeof out);
  if (length == 0 || length >= sizeof out) return 1;
  char cwdOut[MAX_PATH];
  const DWORD cwdLength = GetEnvironmentVariableA("RECORD_ARGS_CWD", cwdOut, sizeof cwdOut);
  if (cwdLength > 0 && cwdLength < sizeof cwdOut) {
    char directory[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof directory, directory);
    if (FILE* f = std::fopen(cwdOut, "wb")) {
      std::fwrite(directory, 1, std::strlen(directory), f);
      std::fclose(f);
    }
  }
  char layerOut[MAX_PATH];
  const DWORD layerLength = GetEnvironmentVariableA("RECORD_ARGS_LAYER", layerOut, sizeof layerOut);
  if (layerLength > 0 && layerLength < sizeof layerOut) {
    char layer[1024] = "<unset>";
    GetEnvironmentVariableA("__COMPAT_LAYER", layer, sizeof layer);
    if (FILE* f = std::fopen(layerOut, "wb")) {
      std::fwrite(layer, 1, std::strlen(layer), f);
      std::fclose(f);
    }
  }
  char envOut[MAX_PATH];
  const DWORD envLength = GetEnvironmentVariableA("RECORD_ARGS_ENV", envOut, sizeof envOut);
  if (envLength > 0 && envLength < sizeof envOut) {
    if (FILE* f = std::fopen(envOut, "wb")) {
      if (char* block = GetEnvironmentStringsA()) {
        for (const char* v = block; *v; v += std::strlen(v) + 1) std::fprintf(f, "%s\n", v);
        FreeEnvironmentStringsA(block);
      }
      std::fclose(f);
    }
  }
  char exitText[16] = "";
  GetEnvironmentVariableA("RECORD_ARGS_EXIT", exitText, sizeof exitText);
  const std::string partial = std::string(out) + ".partial";
  FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) return 1;
  const char* line = GetCommandLineA();
  std::fwrite(line, 1, std::strlen(line), f);
  std::fclose(f);
  if (!MoveFileExA(partial.c_str(), out, MOVEFILE_REPLACE_EXISTING)) return 1;
  return std::atoi(exitText);
}
