// The list's icon worker: one thread, with its own COM apartment, that extracts the icons of the rows
// the list view hands it and gives them back. It is the only thread besides the interface thread.
//
// What it touches: the jobs (copies: item id, icon location, sizes) it takes from its queue, the icon
// files, and the answers it puts on its result list. It never touches an image list, a cache, an
// item, a window or a global of the program; the queue and the result list are its only shared
// state, under one lock. When answers wait, it posts `message` to `notify` once (until the interface
// thread takes them), and the interface thread does the rest (uninstall_list_rows_win.cpp).
//
// Stop() tells the thread to stop and waits for it a short while (an icon on a slow share may take
// longer); a thread that does not end in time is abandoned: it keeps its own reference to the shared
// state, posts nothing more and destroys whatever it still extracts.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/program_icons_win.h"
#include "shell/icon_order.h"

struct IconJob {
  int itemId;
  std::string key;  // the location with its view: rows that share it share the answer
  IconLocation location;
  IconSizes sizes;
  unsigned epoch;
};

struct IconResult {
  IconJob job;
  HICON large = nullptr;  // both null when the location gave no icon
  HICON small = nullptr;
  std::string file;  // the location without its index
};

// The extraction the worker runs for a job: the icon at both sizes, or false. Tests replace it (to
// hold the worker up) and put it back.
extern bool (*IconWorker_ExtractFn)(const IconJob& job, IconResult* result);
bool IconWorker_Extract(const IconJob& job, IconResult* result);

class IconWorker {
 public:
  IconWorker() = default;
  ~IconWorker() { Stop(); }
  IconWorker(const IconWorker&) = delete;
  IconWorker& operator=(const IconWorker&) = delete;

  // Starts the thread if it is not running. False when it cannot be started.
  bool Start(HWND notify, UINT message);
  bool running() const { return thread_ != nullptr; }
  // The jobs not started yet, taken off the queue.
  std::vector<IconJob> TakeQueued();
  // Adds jobs at the end of the queue.
  void Queue(std::vector<IconJob> jobs);
  // The answers given so far; the next answer posts `message` again.
  std::vector<IconResult> TakeResults();
  // Whether the thread works on a job or has any queued (answers not taken count as done).
  bool Busy();
  // Tells the thread to stop, waits up to `waitMs` for it, destroys the answers not taken. Nothing when
  // not running.
  void Stop(DWORD waitMs = kStopWaitMs);

  static constexpr DWORD kStopWaitMs = 2000;
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  HANDLE thread_ = nullptr;
};

// Destroys the icons of answers that will not be used.
void IconWorker_Discard(std::vector<IconResult>* results);
