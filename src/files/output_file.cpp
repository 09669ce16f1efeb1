#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace lumora {

std::unique_ptr<OutputFile> OutputFile::create(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<OutputFile>(name, fd);
}

OutputFile::OutputFile(std::string name, int fd, bool created)
    : name_(std::move(name)), fd_(fd), created_(created) {
  try {
    buffer_.reset(new char[kBufferSize]);
  } catch (...) {
    discard();
    throw;
  }
}

void OutputFile::empty() {
  // Only a file that holds something: emptying an empty file is no change,
  // and on some file systems (ext4) a file emptied by a truncation has its
  // pages written out when it closes, which would cost a long run dearly.
  struct stat info;
  if (created_ || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0) return;
  if (::ftruncate(fd_, 0) != 0) {
    // Then the run's writes fail as well, and say so.
  }
}

void OutputFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (created_) ::unlink(name_.c_str());
  created_ = false;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close();
}

void OutputFile::write_through(const char* bytes, std::size_t size, std::int64_t lines) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd_, bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  if (done == size) {
    disk_bytes_ += static_cast<std::int64_t>(size);
    disk_lines_ += lines;
    disk_line_end_ = disk_bytes_;
    return;
  }
  // The lines that reached the file whole; the torn rest is cut at the end.
  const char* last_end = nullptr;
  for (const char* at = bytes;
       (at = static_cast<const char*>(
            std::memchr(at, '\n', static_cast<std::size_t>(bytes + done - at)))) != nullptr;
       ++at) {
    ++disk_lines_;
    last_end = at;
  }
  if (last_end != nullptr) disk_line_end_ = disk_bytes_ + (last_end - bytes) + 1;
  disk_bytes_ += static_cast<std::int64_t>(done);
  set_failed();
}

void OutputFile::set_failed() {
  failed_ = true;
  if (also_failed_ != nullptr) *also_failed_ = true;
}

void OutputFile::write(std::string_view bytes, std::int64_t lines) {
  if (failed_) return;
  if (bytes.size() >= kDirectWrite) {
    flush();
    if (!failed_) write_through(bytes.data(), bytes.size(), lines);
    return;
  }
  if (used_ + bytes.size() > kBufferSize) flush();
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  buffered_lines_ += lines;
}

void OutputFile::write_line(std::string_view text) {
  // One piece, so that a flush never falls between a line and its end.
  if (text.size() + 1 > kBufferSize - used_ || text.size() + 1 >= kDirectWrite) {
    std::string line(text);
    line += '\n';
    write(line, 1);
    return;
  }
  if (failed_) return;
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  buffer_[used_ + text.size()] = '\n';
  used_ += text.size() + 1;
  ++buffered_lines_;
}

void OutputFile::write_lines(std::string_view text) {
  write(text, std::count(text.begin(), text.end(), '\n'));
}

void OutputFile::flush() {
  if (!failed_ && used_ > 0) write_through(buffer_.get(), used_, buffered_lines_);
  used_ = 0;
  buffered_lines_ = 0;
}

std::int64_t OutputFile::end_of_line(std::int64_t lines) const {
  if (lines <= 0) return 0;
  // Back from the last whole line, line end by line end: the files of a run
  // differ by a few batches at most, so little is read.
  std::int64_t ends_to_pass = disk_lines_ - 1 - lines;  // line ends between it and the last
  std::array<char, std::size_t{1} << 14> block;         // on the stack: memory may be short
  std::int64_t to = disk_line_end_ - 1;                 // the last line end, which is passed first
  while (to > 0) {
    const std::int64_t from =
        std::max<std::int64_t>(0, to - static_cast<std::int64_t>(block.size()));
    const auto size = static_cast<std::size_t>(to - from);
    if (::pread(fd_, block.data(), size, from) != static_cast<ssize_t>(size)) return -1;
    for (std::size_t i = size; i-- > 0;) {
      if (block[i] != '\n') continue;
      if (ends_to_pass-- == 0) return from + static_cast<std::int64_t>(i) + 1;
    }
    to = from;
  }
  return -1;  // fewer lines than counted: leave the file as it is
}

void OutputFile::cut_back(std::int64_t lines) {
  flush();
  struct stat info;
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
  std::int64_t end = disk_line_end_;
  if (lines < disk_lines_) end = end_of_line(lines);
  if (end < 0 || end == disk_bytes_) return;
  if (::ftruncate(fd_, end) == 0) {
    disk_bytes_ = end;
    disk_line_end_ = end;
    disk_lines_ = std::min(disk_lines_, std::max<std::int64_t>(lines, 0));
  }
}

bool OutputFile::close() {
  created_ = false;
  if (fd_ < 0) return !failed_;
  flush();
  if (::close(fd_) != 0) set_failed();
  fd_ = -1;
  return !failed_;
}

}  // namespace lumora
