// The signals that ask a run to stop: SIGINT (Ctrl-C), SIGTERM, SIGHUP,
// SIGQUIT and SIGUSR1. A handler can only set a flag; the run looks at it between sub-steps,
// writes every line it has made and ends with status 128 + the signal.
//
// The flag is the program's one piece of mutable global state, and must be:
// a signal reaches the process, not a run. It is a lock-free
// std::sig_atomic_t written only by the handler. The engine knows nothing of
// it; several runs in one process (tests) all see the same flag.
#pragma once

#include <csignal>

namespace lumora {

// Set by the handlers only (see stop_signals.cpp); read through stop_signal.
extern volatile std::sig_atomic_t stop_requested;

// Installs the handlers, except for a signal the program was started with
// ignored (nohup, a background job): that one stays ignored.
void catch_stop_signals();

// Ignores SIGXFSZ and SIGPIPE, so that a file-size limit or a closed pipe is
// a write error like any other instead of a death mid-line.
void ignore_write_signals();

// The signal that asked the run to stop; 0 while none has. Inline: a run
// asks after every sub-step.
inline int stop_signal() { return stop_requested; }

}  // namespace lumora
