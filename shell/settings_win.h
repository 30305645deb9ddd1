// The five settings that outlive the process, in HKEY_CURRENT_USER\Software\Vemo Reverezaviv\1.0:
// "WindowX", "WindowY", "WindowWidth", "WindowHeight" (the restored rectangle) and "ViewStyle".
#pragma once

constexpr int kSettingDefault = static_cast<int>(0x80000000u);  // "let the platform choose"

int ReadSettingInt(const char* name, int defaultValue);
int WriteSettingInt(const char* name, int value);
