// A text file written through a large buffer. A failed write is remembered,
// so that the run reports it once; later writes are dropped. One thread at a
// time writes a file; any thread may ask whether it failed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace lumora {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;  // bytes
  // Writes of at least this many bytes go straight to the file, after what is
  // buffered: a copy into the buffer would gain nothing.
  static constexpr std::size_t kDirectWrite = std::size_t{1} << 14;  // bytes

  // Creates or replaces the file `name`; nullptr when it cannot be opened.
  static std::unique_ptr<OutputFile> create(const std::string& name);

  // Closes the file if close() has not; errors are then ignored (a stop path).
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // text and a line end.
  void write_line(std::string_view text);
  // Writes what is buffered.
  void flush();

  // Writes what is buffered and closes the file; false when a write or the
  // close failed (now or earlier).
  bool close();

  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  const std::string& name() const { return name_; }

 private:
  OutputFile(std::string name, std::FILE* file);

  std::string name_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  std::atomic<bool> failed_ = false;
};

}  // namespace lumora
