#include "fit/interrupt.h"

#include <signal.h>

#include <initializer_list>
#include <string>

namespace lumora::fit {

namespace {

// Set once by the handler: the first signal is the one the fit reports.
volatile std::sig_atomic_t stop_requested = 0;

extern "C" void request_stop(int signal) {
  if (stop_requested == 0) stop_requested = signal;
}

}  // namespace

void catch_stop_signals() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    // Writes and waits go on: the fit decides where it stops. The second
    // signal finds the default action again and ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

int stop_signal() { return stop_requested; }

void forget_stop_signal() { stop_requested = 0; }

std::string with_thousands(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return text;
}

namespace {

std::string interrupted_message(std::size_t stored, std::size_t planned) {
  // Appended piece by piece: GCC 12 warns falsely of overlapping copies in a + b + ... chain.
  std::string text = "Interrupted: ";
  text.append(with_thousands(stored)).append(" of ").append(with_thousands(planned));
  text.append(" runs are stored; run the same command again to go on.");
  return text;
}

}  // namespace

Interrupted::Interrupted(int signal, std::size_t stored, std::size_t planned)
    : FitError(interrupted_message(stored, planned)), signal_(signal) {}

}  // namespace lumora::fit
