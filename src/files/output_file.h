// A text file written through a large buffer, a whole number of lines at a
// time: every write the file system gets ends on a line end, so a run killed
// between two writes leaves whole lines. A failed write is remembered, so
// that the run reports it once; later writes are dropped. The file knows how
// many lines it holds complete, and can be cut back to fewer. One thread at a
// time writes a file; any thread may ask whether it failed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumora {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;  // bytes
  // Bytes of memory that move between cores as one (with the neighbour that
  // the processor fetches along).
  static constexpr std::size_t kCacheLine = 128;
  // Writes of at least this many bytes go straight to the file, after what is
  // buffered: a copy into the buffer would gain nothing.
  static constexpr std::size_t kDirectWrite = std::size_t{1} << 14;  // bytes

  // Creates or replaces the file `name`; nullptr when it cannot be opened.
  static std::unique_ptr<OutputFile> create(const std::string& name);
  // Takes the open file descriptor fd of the file `name` (open for reading
  // too, where it can be, so that it can be cut back); created: the caller
  // has just created the file.
  OutputFile(std::string name, int fd, bool created = false);
  // Closes the file if close() has not; errors are then ignored (a stop path).
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // bytes must be `lines` whole lines, each with its line end.
  void write(std::string_view bytes, std::int64_t lines);
  // text and a line end.
  void write_line(std::string_view text);
  // text, whole lines.
  void write_lines(std::string_view text);
  // Writes what is buffered.
  void flush();

  // Lines the file holds complete (all it was given, unless a write failed).
  std::int64_t complete_lines() const { return disk_lines_; }
  // Cuts the file back to its first `lines` lines, or to its last complete
  // line when it holds fewer: no torn line stays. Does nothing to a file that
  // is not a regular file or cannot be read back.
  void cut_back(std::int64_t lines);

  // Drops what the file held before (a device or a pipe stays as it is).
  void empty();
  // Closes the file, and removes it when it was created for this run: for a
  // run that cannot start.
  void discard();

  // Writes what is buffered and closes the file; false when a write or the
  // close failed (now or earlier).
  bool close();

  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // A flag set as well when a write fails: one flag for several files.
  void also_report_to(std::atomic<bool>* flag) { also_failed_ = flag; }
  const std::string& name() const { return name_; }

 private:
  // Writes bytes (`lines` whole lines) to the file; on a failure counts the
  // lines that reached it whole.
  void write_through(const char* bytes, std::size_t size, std::int64_t lines);
  void set_failed();
  // The offset just past line `lines` (at most disk_lines_), read back from
  // the file; -1 when it cannot be read.
  std::int64_t end_of_line(std::int64_t lines) const;

  std::string name_;
  int fd_;
  bool created_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::int64_t buffered_lines_ = 0;
  std::int64_t disk_bytes_ = 0;     // bytes the file got
  std::int64_t disk_lines_ = 0;     // of them, whole lines
  std::int64_t disk_line_end_ = 0;  // offset just past the last whole line
  // Read by the run's thread after every sub-step while a writer thread
  // updates the counts above: on a cache line of its own, or every read
  // would wait for the line to come back from the writer's core.
  alignas(kCacheLine) std::atomic<bool> failed_ = false;
  std::atomic<bool>* also_failed_ = nullptr;
};

}  // namespace lumora
