// Test entry point: no error boxes from the system, so a failing test never waits for a click.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Threads of this process that have got as far as running their attach notifications.
volatile LONG startedThreads = 0;

void NTAPI CountStartedThread(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&startedThreads);
}

// Google Test on Windows starts a watcher thread the first time a thread keeps thread-local state
// (SCOPED_TRACE, a failure). A process that ends while such a thread is still starting up is killed
// by Wine's own exit with SIGSEGV, after the test passed (about one short test in a hundred). So
// the watcher of the main thread is started here, and the tests begin once it runs.
void StartTheWatcherThreadNow() {
  { testing::ScopedTrace startsTheWatcher(__FILE__, __LINE__, "start-up"); }
  for (int waited = 0; startedThreads == 0 && waited < 5000; waited += 5) Sleep(5);
}

}  // namespace

extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK countStartedThread =
    CountStartedThread;

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  StartTheWatcherThreadNow();
  return RUN_ALL_TESTS();
}
