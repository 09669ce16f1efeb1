// A result file written whole or not at all: the text goes to NAME.partial,
// which replaces NAME only once all of it is on disk. A kill or a full disk
// leaves the earlier NAME as it was (and at most a NAME.partial, written
// over by the next fit).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lumora::fit {

class AtomicFile {
 public:
  // Creates NAME.partial; throws FitError naming `path` when it cannot.
  explicit AtomicFile(const std::filesystem::path& path);
  // Without commit, NAME.partial is removed and NAME left as it was.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void write(std::string_view text);
  // Writes the rest, syncs it to disk and renames it to NAME. Throws FitError
  // naming `path` when any write failed.
  void commit();

 private:
  void drain();

  std::filesystem::path path_;
  std::filesystem::path partial_;
  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

// Writes text to a file whole; throws FitError when it cannot.
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace lumora::fit
