#include "lumora/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace lumora {

// Set once by the handler: the first signal is the one the run reports.
volatile std::sig_atomic_t stop_requested = 0;

namespace {

extern "C" void request_stop(int signal) {
  if (stop_requested == 0) stop_requested = signal;
}

}  // namespace

void catch_stop_signals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    // Writes and waits that the signal interrupts go on: the run itself
    // decides where it stops.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

void ignore_write_signals() {
  // A file past the size limit, or a pipe whose reader has gone, would
  // otherwise kill the run mid-line; ignored, the write fails with EFBIG or
  // EPIPE and the run takes its write-error path, cutting the files back to
  // whole lines.
  for (const int signal : {SIGXFSZ, SIGPIPE}) ::signal(signal, SIG_IGN);
}

}  // namespace lumora
