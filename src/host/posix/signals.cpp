#include "host/posix/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "host/posix/terminal.hpp"

namespace host {
namespace {

constexpr std::array end_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long the program's own exit steps may take once a signal asked for the end. A display
// server that stopped answering holds a call to it for ever, and so does SDL's pump while it
// works through a flood of waiting events: then the end comes without those steps.
constexpr long end_grace_ns = 500'000'000;
constexpr int watchdog_signal = SIGALRM;

volatile sig_atomic_t raised = 0;
int wake_pipe[2] = {-1, -1};
timer_t watchdog{};
bool has_watchdog = false;

void start_watchdog() {
    if (has_watchdog) {
        const itimerspec once{{0, 0}, {0, end_grace_ns}};
        ::timer_settime(watchdog, 0, &once, nullptr);
    }
}

void note_end_request(int) {
    const int saved_errno = errno;
    if (raised == 0) {
        raised = 1;
        start_watchdog();
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

// The end asked for has not come in time: the terminal is put back and the process ends, as the
// program's own end would have ended it.
void end_at_once(int) {
    give_back_taken_over_terminal_at_once();
    ::_exit(0);
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so that the request is seen
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

EndSignals::EndSignals() {
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    install(watchdog_signal, end_at_once);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = watchdog_signal;
    has_watchdog = ::timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0;
    for (const int signal : end_signals) {
        install(signal, note_end_request);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

EndSignals::~EndSignals() {
    for (const int signal : end_signals) {
        ::signal(signal, SIG_DFL);
    }
    if (has_watchdog) {
        ::timer_delete(watchdog);
        has_watchdog = false;
    }
    ::signal(watchdog_signal, SIG_DFL);
}

bool EndSignals::is_raised() const {
    return raised != 0;
}

int EndSignals::wake_fd() const {
    return wake_pipe[0];
}

}  // namespace host
