// Carries the lines of the table files from the run to their files: the run
// adds each line's values to a batch; a full batch gets its text and is
// written, all in order. With one core that happens in the run's thread.
// With more, formatter threads make the text of whole batches side by side
// while writer threads put the texts into the files in the order of the
// batches, so the run itself only computes and hands over values. A fixed
// ring of batches bounds the memory: when every batch is in use the run
// waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "files/output_file.h"
#include "files/table_rows.h"

namespace lumora {

class RowPipeline {
 public:
  // Bytes of memory that move between cores as one (with the neighbour that
  // the processor fetches along).
  static constexpr std::size_t kCacheLine = 128;

  // How the work is shared: formatters 0 means everything in the caller's
  // thread (writers is then ignored).
  struct Plan {
    int formatters = 0;
    int writers = 0;
  };
  // The plan for this many usable cores.
  static Plan plan_for(int cores);
  // Cores this process may run on (its affinity), at least 1.
  static int usable_cores();

  // stream_files[s]: the files that get the text of stream s. The files
  // stay the caller's; from here until finish() only the pipeline writes
  // them. The threads start when the first batch is full, so a short run
  // has none; if they cannot be started, everything runs in the caller's
  // thread.
  RowPipeline(std::vector<std::vector<OutputFile*>> stream_files, Plan plan);
  // finish(): a stop that unwinds through the run still writes what it made.
  ~RowPipeline();
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // A row is rows().begin_line(stream) and its values for each of its lines,
  // then end_row() here; false, and the row is dropped, when a value of it
  // is not a finite number.
  RowBuilder& rows() { return builder_; }
  [[nodiscard]] bool end_row() {
    RowBatch& batch = filling().batch;
    if (!builder_.end_row(batch)) return false;
    if (batch.full()) submit();
    return true;
  }

  // Ends a row still open, writes every row added so far into the files'
  // buffers and stops the threads. Rows added afterwards are written at the
  // next finish().
  void finish();

  bool threaded() const { return !threads_.empty(); }

 private:
  // cold: its memory not yet written; a formatter prepares it for filling.
  enum class SlotState { cold, warming, filling, ready, formatted };
  // A slot is written by the run while it fills and by the threads after:
  // slots side by side in memory share no cache line.
  struct alignas(kCacheLine) Slot {
    // Memory of its own, or kBytes of the ring's block at memory.
    Slot() = default;
    explicit Slot(std::byte* memory);
    // Its batch, then its texts, each at a whole number of pages into the
    // slot's memory: no slot shares a cache line with the next.
    static constexpr std::size_t kPage = 4096;
    static constexpr std::size_t kTextsOffset =
        (RowBatch::kStorageBytes + kPage - 1) / kPage * kPage;
    static constexpr std::size_t kBytes =
        (kTextsOffset + StreamTexts::kBytes + kPage - 1) / kPage * kPage;

    RowBatch batch;
    StreamTexts texts;
    SlotState state = SlotState::filling;
    std::uint64_t sequence = 0;
    int writers_left = 0;
  };

  Slot& filling() { return *slots_[fill_ % slots_.size()]; }
  void submit();
  void write_inline();
  void write_texts(const Slot& slot, int writer) const;
  void run_formatter();
  void prepare_cold_slots(std::unique_lock<std::mutex>& lock);
  void run_writer(int writer);
  void start_threads();
  void stop_threads();

  // The files of each stream, in stream order, each with the writer thread
  // that writes it.
  struct Target {
    int stream;
    OutputFile* file;
    int writer;
  };
  std::vector<Target> targets_;
  Plan plan_;
  bool threads_tried_ = false;
  int writers_ = 1;

  // The run writes the builder with every value and the threads write the
  // lock and its state: each on cache lines of its own, so that neither
  // slows the other.
  alignas(kCacheLine) RowBuilder builder_;
  // The memory of the slots the threads add, in one block: given back at the
  // end at once (each block given back costs a stop of every core the run's
  // threads used).
  std::unique_ptr<std::byte[]> ring_memory_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::uint64_t fill_ = 0;  // sequence number of the batch being filled
  // How much of a batch the first full one used: the part of each further
  // batch to prepare.
  int prepare_rows_ = 0;
  std::size_t prepare_values_ = 0;

  alignas(kCacheLine) std::mutex mutex_;
  std::condition_variable slot_freed_;  // the run waits for a free batch
  std::condition_variable work_ready_;  // formatters wait for a batch
  std::condition_variable formatted_;   // writers wait for text
  std::uint64_t submitted_ = 0;         // batches handed over
  std::uint64_t next_to_format_ = 0;
  bool stopping_ = false;
  // Waking a sleeping thread is a system call, which on a virtual machine
  // can take tens of microseconds: the run's thread wakes a formatter only
  // when none is awake.
  int sleeping_formatters_ = 0;
  alignas(kCacheLine) std::vector<std::thread> threads_;
};

}  // namespace lumora
