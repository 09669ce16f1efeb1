#include "files/row_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <new>
#include <system_error>

namespace lumora {

RowPipeline::Plan RowPipeline::plan_for(int cores) {
  if (cores <= 1) return {};
  // Making the text costs more than computing the rows, so it takes at least
  // two formatters (even two cores run faster with two than with one); one
  // writer copies into the file system fast enough until the cores are many,
  // then each file gets its own.
  return {std::clamp(cores - 2, 2, 3), cores >= 6 ? kMaxStreams : 1};
}

int RowPipeline::usable_cores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

RowPipeline::RowPipeline(std::vector<std::vector<OutputFile*>> stream_files, Plan plan)
    : plan_(plan) {
  for (int s = 0; s < static_cast<int>(stream_files.size()); ++s) {
    for (OutputFile* file : stream_files[static_cast<std::size_t>(s)]) {
      targets_.push_back({s, file, 0});
    }
  }
  slots_.push_back(std::make_unique<Slot>());
}

RowPipeline::~RowPipeline() { finish(); }

RowPipeline::Slot::Slot(std::byte* memory)
    : batch(memory), texts(reinterpret_cast<char*>(memory + kTextsOffset)) {}

void RowPipeline::start_threads() {
  writers_ = std::clamp(plan_.writers, 1, std::max(1, static_cast<int>(targets_.size())));
  for (std::size_t t = 0; t < targets_.size(); ++t) {
    targets_[t].writer = static_cast<int>(t) % writers_;
  }
  // Enough batches that every formatter and writer has one at hand while
  // the run fills the next; the batch being filled stays the first.
  const int slot_count = 2 * plan_.formatters + writers_ + 2;
  // The lines of a run are much alike: the next batches will need about what
  // the first one did (twice that, as the changes come and go), which the
  // formatters prepare while the run goes on.
  const RowBatch& first = filling().batch;
  prepare_rows_ = first.size();
  prepare_values_ = 2 * static_cast<std::size_t>(first.size_values()) + kMaxRowCells;
  const auto added = static_cast<std::size_t>(slot_count) - slots_.size();
  try {
    ring_memory_.reset(new std::byte[added * Slot::kBytes]);
    for (std::size_t i = 0; i < added; ++i) {
      slots_.push_back(std::make_unique<Slot>(ring_memory_.get() + i * Slot::kBytes));
      slots_.back()->state = SlotState::cold;
    }
  } catch (const std::bad_alloc&) {
    // Too little memory for the ring: the run goes on in its own thread,
    // with the one batch it has.
    slots_.resize(1);
    ring_memory_.reset();
    writers_ = 1;
    for (Target& target : targets_) target.writer = 0;
    return;
  }
  try {
    for (int f = 0; f < plan_.formatters; ++f) threads_.emplace_back([this] { run_formatter(); });
    for (int w = 0; w < writers_; ++w) threads_.emplace_back([this, w] { run_writer(w); });
  } catch (const std::system_error&) {
    // No threads to be had: everything in the run's thread.
    stop_threads();
  }
}

void RowPipeline::write_texts(const Slot& slot, int writer) const {
  for (const Target& target : targets_) {
    if (target.writer == writer) {
      target.file->write(slot.texts.text(target.stream), slot.texts.lines(target.stream));
    }
  }
}

void RowPipeline::write_inline() {
  Slot& slot = filling();
  format_rows(slot.batch, slot.texts);
  write_texts(slot, 0);
  slot.batch.clear();
}

void RowPipeline::submit() {
  // Threads only for a run longer than a batch.
  if (plan_.formatters > 0 && !threads_tried_) {
    threads_tried_ = true;
    start_threads();
  }
  if (!threaded()) {
    write_inline();
    return;
  }
  Slot& slot = filling();
  std::unique_lock lock(mutex_);
  slot.sequence = fill_;
  slot.state = SlotState::ready;
  ++submitted_;
  ++fill_;
  Slot& next = filling();
  // The run wakes a formatter only when all of them sleep: an awake one
  // finds the batch when it looks for work, and wakes another if the work
  // outruns it. The one woken here should not find the lock still taken.
  const bool wake = sleeping_formatters_ == plan_.formatters;
  lock.unlock();
  if (wake) work_ready_.notify_one();
  lock.lock();
  slot_freed_.wait(lock, [&] { return next.state == SlotState::filling; });
  lock.unlock();
  next.batch.clear();
}

void RowPipeline::prepare_cold_slots(std::unique_lock<std::mutex>& lock) {
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (slot->state != SlotState::cold) continue;
    slot->state = SlotState::warming;
    lock.unlock();
    slot->batch.prepare(prepare_rows_, prepare_values_);
    lock.lock();
    slot->state = SlotState::filling;
    slot_freed_.notify_one();
  }
}

void RowPipeline::run_formatter() {
  std::unique_lock lock(mutex_);
  prepare_cold_slots(lock);
  for (;;) {
    while (!(next_to_format_ < submitted_ || stopping_)) {
      ++sleeping_formatters_;
      work_ready_.wait(lock);
      --sleeping_formatters_;
    }
    if (next_to_format_ == submitted_) return;  // stopping, and nothing left
    Slot& slot = *slots_[next_to_format_++ % slots_.size()];
    // More work than this formatter takes: another one joins in, woken here
    // rather than by the run.
    const bool wake = next_to_format_ < submitted_ && sleeping_formatters_ > 0;
    lock.unlock();
    if (wake) work_ready_.notify_one();
    format_rows(slot.batch, slot.texts);
    lock.lock();
    slot.state = SlotState::formatted;
    slot.writers_left = writers_;
    lock.unlock();
    formatted_.notify_all();
    lock.lock();
  }
}

void RowPipeline::run_writer(int writer) {
  std::unique_lock lock(mutex_);
  for (std::uint64_t sequence = 0;; ++sequence) {
    Slot& slot = *slots_[sequence % slots_.size()];
    formatted_.wait(lock, [&] {
      return (slot.state == SlotState::formatted && slot.sequence == sequence) ||
             (stopping_ && sequence == submitted_);
    });
    if (slot.state != SlotState::formatted || slot.sequence != sequence) {
      // Stopping: what this writer's files still buffer goes out here, side
      // by side with the other writers, not one file after another at the
      // close.
      lock.unlock();
      for (const Target& target : targets_) {
        if (target.writer == writer) target.file->flush();
      }
      return;
    }
    lock.unlock();
    write_texts(slot, writer);
    lock.lock();
    if (--slot.writers_left == 0) {
      slot.state = SlotState::filling;
      slot_freed_.notify_one();
    }
  }
}

void RowPipeline::stop_threads() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  formatted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
  // From here on the caller's thread does everything, with one batch.
  std::unique_ptr<Slot> keep = std::move(slots_[fill_ % slots_.size()]);
  slots_.clear();
  slots_.push_back(std::move(keep));
  fill_ = 0;
  writers_ = 1;
  for (Target& target : targets_) target.writer = 0;
}

void RowPipeline::finish() {
  if (builder_.open() && !end_row()) {
    // A row that is not all finite numbers is not written.
  }
  if (!threaded()) {
    // The rest of a run, or the whole of a short one: no threads for it.
    if (!filling().batch.empty()) write_inline();
    return;
  }
  // The last batch gets its text here while the threads finish the others,
  // and is written after them: no hand-over to wait for at the end.
  Slot& last = filling();
  if (!last.batch.empty()) format_rows(last.batch, last.texts);
  stop_threads();  // keeps the batch being filled, now with every file on writer 0
  if (!filling().batch.empty()) write_texts(filling(), 0);
  filling().batch.clear();
}

}  // namespace lumora
