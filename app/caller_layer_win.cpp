/*
 * Reads REVEREZAVIV_CALLER_LAYER, removes it from the environment, and when it decodes sets
 * __COMPAT_LAYER to the carried value or clears it.
 */
#include "app/caller_layer_win.h"

#include <windows.h>

#include <string>

#include "app/console_companion.h"

void CallerLayer_Restore() {
  std::wstring encoded(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(kCallerLayerVariable, &encoded[0], static_cast<DWORD>(encoded.size()));
    if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return;
    // A read that fits returns the length without its terminator. Too small a buffer returns the
    // size needed, terminator included, and the loop reads again into a buffer of that size.
    if (length < encoded.size()) {
      encoded.resize(length);
      break;
    }
    encoded.resize(length);
  }
  // It is the program's alone: nothing it starts sees it.
  SetEnvironmentVariableW(kCallerLayerVariable, nullptr);
  bool present = false;
  std::wstring layer;
  if (DecodeCallerLayer(encoded, &present, &layer))
    SetEnvironmentVariableW(L"__COMPAT_LAYER", present ? layer.c_str() : nullptr);
}
