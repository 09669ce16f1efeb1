/*
 * Gathers writes in memory and passes them to an unbuffered C stream when the next would not fit,
 * on flush or on close, keeping call order.
 */
#include "lumora/output_file.h"

#include <cstring>

namespace lumora {

std::unique_ptr<OutputFile> OutputFile::create(const std::string& name) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return nullptr;
  // The file's own buffering would only copy our blocks once more.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::unique_ptr<OutputFile>(new OutputFile(name, file));
}

OutputFile::OutputFile(std::string name, std::FILE* file)
    : name_(std::move(name)), file_(file), buffer_(new char[kBufferSize]) {}

OutputFile::~OutputFile() {
  if (file_ != nullptr) close();
}

void OutputFile::write(std::string_view bytes) {
  if (failed_) return;
  // With 1048570 bytes held, 10 more would pass 1048576: the buffer is written out and the 10
  // start at offset 0.
  if (used_ + bytes.size() > kBufferSize) {
    flush();
    if (bytes.size() >= kBufferSize) {
      if (!failed_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
      }
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void OutputFile::write_line(std::string_view text) {
  write(text);
  write("\n");
}

void OutputFile::flush() {
  if (!failed_ && used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    failed_ = true;
  }
  // Reset after a failure too, so that the copy in write() stays within the buffer.
  used_ = 0;
}

bool OutputFile::close() {
  if (file_ == nullptr) return !failed_;
  flush();
  if (std::fclose(file_) != 0) failed_ = true;
  // fclose ends the stream even when it fails; a second close() only repeats the result.
  file_ = nullptr;
  return !failed_;
}

}  // namespace lumora
