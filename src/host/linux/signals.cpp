#include "host/linux/signals.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <chrono>

#include "host/posix/signal_pipe.hpp"
#include "host/posix/terminal.hpp"

namespace host {
namespace {

constexpr std::array end_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long the program's own exit steps may take once a signal asked for the end. A display
// server that stopped answering holds a call to it for ever, and so does SDL's pump while it
// works through a flood of waiting events: then the end comes without those steps.
constexpr auto end_grace = std::chrono::milliseconds(500);
constexpr int watchdog_signal = SIGALRM;

constexpr timespec timespec_of(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// The watchdog's one expiry, the grace after it is started.
constexpr itimerspec watchdog_expiry{{0, 0}, timespec_of(end_grace)};

volatile sig_atomic_t raised = 0;
volatile sig_atomic_t stop_asked = 0;
SignalPipe wake_pipe;
timer_t watchdog{};
bool has_watchdog = false;

void start_watchdog() {
    if (has_watchdog) {
        ::timer_settime(watchdog, 0, &watchdog_expiry, nullptr);
    }
}

void note_end_request(int) {
    if (raised == 0) {
        raised = 1;
        start_watchdog();
    }
    wake_pipe.wake();
}

void note_stop_request(int) {
    stop_asked = 1;
    wake_pipe.wake();
}

// The end asked for has not come in time: the terminal is put back and the process ends, as the
// program's own end would have ended it.
void end_at_once(int) {
    give_back_taken_over_terminal_at_once();
    ::_exit(0);
}

}  // namespace

EndSignals::EndSignals() {
    wake_pipe.open();
    handle_signal(watchdog_signal, end_at_once, false);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = watchdog_signal;
    has_watchdog = ::timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0;
    for (const int signal : end_signals) {
        // Not restarted: a blocking read returns, so that the request is seen.
        handle_signal(signal, note_end_request, false);
    }
    ::signal(SIGPIPE, SIG_IGN);
    handle_signal(SIGTSTP, note_stop_request, false);
}

EndSignals::~EndSignals() {
    for (const int signal : end_signals) {
        ::signal(signal, SIG_DFL);
    }
    ::signal(SIGTSTP, SIG_DFL);
    if (has_watchdog) {
        ::timer_delete(watchdog);
        has_watchdog = false;
    }
    ::signal(watchdog_signal, SIG_DFL);
}

bool EndSignals::is_raised() const {
    return raised != 0;
}

bool EndSignals::is_stop_asked() const {
    return stop_asked != 0;
}

void EndSignals::stop_process() const {
    stop_asked = 0;
    wake_pipe.drain();
    if (raised != 0) {
        wake_pipe.wake();  // the end asked for meanwhile still wakes the host
    }
    // SIGTSTP's own default stops the process, so that the shell reports it as stopped by it.
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    handle_signal(SIGTSTP, note_stop_request, false);
}

int EndSignals::wake_fd() const {
    return wake_pipe.read_fd();
}

}  // namespace host
