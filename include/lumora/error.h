// The one family of failures of the engine and its clients.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace lumora {

// A failure: what() is its plain message (one line: no leading blank, no
// line end), fit for any client; console() is the text the lumora program
// prints for it, byte for byte. Most console texts are the message after a
// blank, ending the line; the others (a table of the bed rows, the opening
// failure with the program's command-line hint) are given in full.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message)
      : Error(message, " " + message + "\n") {}
  Error(const std::string& message, const std::string& console)
      : std::runtime_error(message),
        console_(std::make_shared<const std::string>(console)) {}

  const std::string& console() const noexcept { return *console_; }

 private:
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::string> console_;
};

}  // namespace lumora
