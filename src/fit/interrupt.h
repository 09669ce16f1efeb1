// A fit asked to stop by SIGINT (Ctrl-C), SIGTERM or SIGHUP: the runs under
// way end, every finished run is stored, and the fit says how far it got; the
// same command then goes on from there. A second signal ends the process at
// once, which the store survives as it survives a kill.
//
// The flag is the one piece of mutable global state of lumora-fit, and must
// be: a signal reaches the process, not a fit. It is a lock-free
// std::sig_atomic_t written by the handler only (and cleared by
// forget_stop_signal).
#pragma once

#include <csignal>
#include <cstddef>

#include "fit/fit_error.h"

namespace lumora::fit {

// Installs the handlers, except for a signal the program was started with
// ignored (nohup, a background job): that one stays ignored.
void catch_stop_signals();

// The signal that asked the fit to stop; 0 while none has.
int stop_signal();

// Forgets a signal that was handled, so that a later fit in the same process
// runs (in-process tests, several fits from one program).
void forget_stop_signal();

// The fit stopped at a signal with its finished runs stored.
class Interrupted : public FitError {
 public:
  Interrupted(int signal, std::size_t stored, std::size_t planned);
  int signal() const { return signal_; }

 private:
  int signal_;
};

// 1280 -> "1,280".
std::string with_thousands(std::size_t count);

}  // namespace lumora::fit
