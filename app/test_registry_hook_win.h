// A test hook: tests run the built program as a child process, and a child does not see the
// registry remapping of the test's sandbox (tests/support/registry_sandbox_win). When the environment
// variable REVEREZAVIV_TEST_REGISTRY names the sandbox's scratch key, a path below
// "Software\ReverezavivTests\" of HKEY_CURRENT_USER, the program remaps HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER to that key's "HKLM" and "HKCU" subkeys for the whole run, as the sandbox does.
// Only that tree is accepted, so the variable can never point the program at other keys. Built only
// into the program's test copy, ReverezavivTest.exe: the program users run has no such switch.
#pragma once

constexpr char kTestRegistryVariable[] = "REVEREZAVIV_TEST_REGISTRY";

enum class TestRegistryHook {
  NotAsked,  // the variable is not set: the real registry
  Remapped,  // the scratch tree stands in for HKLM and HKCU
  Refused,   // the variable is set but names no scratch tree: the program must not run
};

TestRegistryHook TestRegistryHook_Apply();
