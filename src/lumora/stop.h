// The end of the program before the end of a run: a text option, or a fatal
// problem whose message has been printed where it was found. main turns it into
// the exit status; files close as their owners go out of scope.
#pragma once

namespace lumora {

class Stop {
 public:
  explicit Stop(int status) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace lumora
