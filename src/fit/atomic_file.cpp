/*
 * Gathers text in memory and passes it to NAME.partial in large pieces; commit then moves that
 * file over NAME. A failed write is only noted in failed_ and thrown by commit, so a caller that
 * skips commit never hears of it. Once commit has closed the file, an fd_ of -1 keeps the
 * destructor from touching it again.
 */
#include "fit/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "fit/fit_error.h"

namespace lumora::fit {

namespace {

// Written out once this much is held (bytes).
constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

AtomicFile::AtomicFile(const std::filesystem::path& path)
    : path_(path), partial_(path.string() + ".partial") {
  fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw FitError(path_.string() + ": cannot be written");
  buffer_.reserve(kBufferBytes);
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(partial_.c_str());
  }
}

void AtomicFile::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= kBufferBytes) drain();
}

void AtomicFile::drain() {
  std::size_t done = 0;
  while (!failed_ && done < buffer_.size()) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0)
      failed_ = true;
    else
      done += static_cast<std::size_t>(wrote);
  }
  // Emptied after a failure too: the text is lost anyway, and later writes must not pile up in
  // memory.
  buffer_.clear();
}

void AtomicFile::commit() {
  drain();
  // Synced before the rename: a crash must not leave NAME naming an empty file.
  if (!failed_ && ::fsync(fd_) != 0) failed_ = true;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (failed_ || !closed || std::rename(partial_.c_str(), path_.c_str()) != 0) {
    ::unlink(partial_.c_str());
    throw FitError(path_.string() + ": cannot be written");
  }
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  AtomicFile file(path);
  file.write(text);
  file.commit();
}

}  // namespace lumora::fit
