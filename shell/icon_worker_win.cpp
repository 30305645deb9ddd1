/*
 * Runs icon extraction on one background thread. The interface thread queues jobs; the thread
 * extracts each job's icon at both sizes outside the lock, appends the answer, and posts the
 * notify message only when none is pending; the interface thread then takes the answers. Both
 * sides hold one heap object through shared pointers, so a thread abandoned by Stop still has
 * valid state. Calls made before Start or after Stop do nothing, because shared_ is null then.
 */
#include "shell/icon_worker_win.h"

#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "catalogue/icon_at_size_win.h"

struct IconWorker::Shared {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<IconJob> queue;
  std::vector<IconResult> results;
  // working marks a job taken off the queue but not yet answered, so Busy counts it. posted stays
  // true from a successful post until TakeResults.
  bool stop = false;
  bool working = false;
  bool posted = false;
  HWND notify = nullptr;
  UINT message = 0;
};

namespace {

// The icon at one size: the image the file holds for it (or the nearest larger one, scaled down);
// else the extracted icon, scaled smoothly; else the extracted icon as it is.
HICON AtSize(const ExtractedIcon& extracted, int size) {
  if (HICON icon = IconAtSize_FromFile(extracted.reached.c_str(), extracted.index, size)) return icon;
  if (HICON icon = IconAtSize_Scale(extracted.icon, size)) return icon;
  return CopyIcon(extracted.icon);
}

struct ThreadStart {
  std::shared_ptr<IconWorker::Shared> shared;
};

DWORD WINAPI WorkerMain(void* parameter) {
  // The thread copies the shared pointer before freeing the start block, which exists only to
  // carry it across CreateThread.
  std::shared_ptr<IconWorker::Shared> shared = static_cast<ThreadStart*>(parameter)->shared;
  delete static_cast<ThreadStart*>(parameter);
  // Shell extraction may need COM; the thread has an apartment of its own.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  std::unique_lock<std::mutex> hold(shared->lock);
  for (;;) {
    // The predicate ignores spurious wakeups and lets jobs queued before the wait start at once.
    shared->wake.wait(hold, [&] { return shared->stop || !shared->queue.empty(); });
    if (shared->stop) break;
    IconJob job = std::move(shared->queue.front());
    shared->queue.pop_front();
    shared->working = true;
    // The lock is released during extraction, so Queue, TakeResults and Stop are not held up by a
    // slow file.
    hold.unlock();
    IconResult result;
    result.job = std::move(job);
    // A failed job still yields an answer, with both icons null, so the row learns there is no
    // icon.
    if (!IconWorker_ExtractFn(result.job, &result)) result.large = result.small = nullptr;
    hold.lock();
    shared->working = false;
    if (shared->stop) {
      std::vector<IconResult> late(1, std::move(result));
      IconWorker_Discard(&late);
      break;
    }
    shared->results.push_back(std::move(result));
    // posted stays false if PostMessage fails, so the next answer tries again.
    if (!shared->posted) shared->posted = PostMessageA(shared->notify, shared->message, 0, 0) != FALSE;
  }
  hold.unlock();
  if (com) CoUninitialize();
  return 0;
}

}  // namespace

bool IconWorker_Extract(const IconJob& job, IconResult* result) {
  ExtractedIcon extracted;
  if (!Uninstall_ExtractIcon(job.location, &extracted)) return false;
  result->large = AtSize(extracted, job.sizes.large);
  result->small = AtSize(extracted, job.sizes.small);
  // AtSize returns a new icon in every branch, so the extracted one is destroyed here.
  // result->file is kept even when the function then returns false.
  DestroyIcon(extracted.icon);
  result->file = extracted.file;
  // The answer has both sizes or neither: a half answer is undone.
  if (result->large && result->small) return true;
  if (result->large) DestroyIcon(result->large);
  if (result->small) DestroyIcon(result->small);
  result->large = result->small = nullptr;
  return false;
}

bool (*IconWorker_ExtractFn)(const IconJob& job, IconResult* result) = IconWorker_Extract;

void IconWorker_Discard(std::vector<IconResult>* results) {
  for (IconResult& result : *results) {
    if (result.large) DestroyIcon(result.large);
    if (result.small) DestroyIcon(result.small);
    result.large = result.small = nullptr;
  }
  results->clear();
}

bool IconWorker::Start(HWND notify, UINT message) {
  // A second Start while the thread runs keeps the first notify target and message.
  if (thread_) return true;
  shared_ = std::make_shared<Shared>();
  shared_->notify = notify;
  shared_->message = message;
  auto* start = new ThreadStart{shared_};
  thread_ = CreateThread(nullptr, 0, WorkerMain, start, 0, nullptr);
  if (!thread_) {
    // The thread never ran, so the start block is still owned here.
    delete start;
    shared_.reset();
    return false;
  }
  // Icons come after everything the user does: on a busy machine the interface thread goes first.
  SetThreadPriority(thread_, THREAD_PRIORITY_BELOW_NORMAL);
  return true;
}

std::vector<IconJob> IconWorker::TakeQueued() {
  if (!shared_) return {};
  std::lock_guard<std::mutex> hold(shared_->lock);
  std::vector<IconJob> jobs(std::make_move_iterator(shared_->queue.begin()),
                            std::make_move_iterator(shared_->queue.end()));
  shared_->queue.clear();
  return jobs;
}

void IconWorker::Queue(std::vector<IconJob> jobs) {
  if (!shared_ || jobs.empty()) return;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    for (IconJob& job : jobs) shared_->queue.push_back(std::move(job));
  }
  shared_->wake.notify_one();
}

std::vector<IconResult> IconWorker::TakeResults() {
  if (!shared_) return {};
  std::lock_guard<std::mutex> hold(shared_->lock);
  // posted is cleared under the same lock as the taking, so an answer appended afterwards posts a
  // new message.
  shared_->posted = false;
  return std::exchange(shared_->results, {});
}

bool IconWorker::Busy() {
  if (!shared_) return false;
  std::lock_guard<std::mutex> hold(shared_->lock);
  return shared_->working || !shared_->queue.empty();
}

void IconWorker::Stop(DWORD waitMs) {
  if (!thread_) return;
  std::vector<IconResult> left;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->stop = true;
    shared_->queue.clear();
    left = std::exchange(shared_->results, {});
  }
  shared_->wake.notify_all();
  // Not ended in time: abandoned. It holds its own reference to the shared state, posts nothing and
  // destroys what it extracts once it returns.
  WaitForSingleObject(thread_, waitMs);
  CloseHandle(thread_);
  thread_ = nullptr;
  {
    std::lock_guard<std::mutex> hold(shared_->lock);
    for (IconResult& result : shared_->results) left.push_back(std::move(result));
    shared_->results.clear();
  }
  IconWorker_Discard(&left);
  shared_.reset();
}
