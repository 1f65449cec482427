#include "host/linux/signals.hpp"

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>

#include "host/linux/standard_input.hpp"
#include "host/posix/signal_pipe.hpp"
#include "host/posix/terminal.hpp"

namespace host {
namespace {

constexpr std::array end_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// How long the program's own exit steps may take once a signal asked for the end. A display
// server that stopped answering holds a call to it for ever, and so does SDL's pump while it
// works through a flood of waiting events: then the end comes without those steps, well within
// the half second that an end asked for may take.
constexpr auto end_grace = std::chrono::milliseconds(300);
constexpr int watchdog_signal = SIGALRM;

constexpr timespec timespec_of(std::chrono::nanoseconds duration) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// The watchdog's one expiry, the grace after it is started.
constexpr itimerspec watchdog_expiry{{0, 0}, timespec_of(end_grace)};

// What the handlers share with the program: whether an end was asked for (the first request
// starts the watchdog), whether a stop was, the pipe they wake it with, and the watchdog once it
// is there.
std::atomic<bool> raised = false;
std::atomic<bool> stop_asked = false;
SignalPipe wake_pipe;
timer_t watchdog{};
std::atomic<bool> has_watchdog = false;
static_assert(std::atomic<bool>::is_always_lock_free);

void start_watchdog() {
    if (has_watchdog) {
        ::timer_settime(watchdog, 0, &watchdog_expiry, nullptr);
    }
}

// Ctrl+C typed before the program has taken the terminal over, which the terminal made a signal
// where the program would have read it as a key: one that does nothing.
bool is_ctrl_c_of_a_terminal_not_yet_taken_over(int signal, const siginfo_t& info) {
    return signal == SIGINT && info.si_code == SI_KERNEL && !has_taken_over_a_terminal();
}

void note_end_request(int signal, siginfo_t* info, void*) {
    if (is_ctrl_c_of_a_terminal_not_yet_taken_over(signal, *info)) {
        return;
    }
    if (!raised.exchange(true)) {
        start_watchdog();
    }
    wake_pipe.wake();
}

void note_stop_request(int) {
    stop_asked = true;
    wake_pipe.wake();
}

// What every end gives back, here from a signal handler that may have cut short anything: the
// unused standard input and the terminal.
void give_back_at_once() {
    give_back_unused_standard_input();
    give_back_taken_over_terminal_at_once();
}

// The end asked for has not come in time: what the program took is given back and the process
// ends, as the program's own end would have ended it.
void end_at_once(int) {
    give_back_at_once();
    ::_exit(0);
}

// The signals of a crash, and what handled them before.
constexpr std::array crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, crash_signals.size()> earlier_crash_actions{};

// Gives back what the program took, then lets the crash go on as it would have: to the handler
// that was there before (a sanitizer's report) or to the signal's default, which ends the process.
void give_back_on_crash(int signal) {
    give_back_at_once();
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        if (crash_signals[i] == signal) {
            ::sigaction(signal, &earlier_crash_actions[i], nullptr);
        }
    }
    ::raise(signal);
}

void give_back_on_crash_from_now() {
    struct sigaction action {};
    action.sa_handler = give_back_on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        ::sigaction(crash_signals[i], &action, &earlier_crash_actions[i]);
    }
}

}  // namespace

void own_end_signals() {
    struct sigaction action {};
    action.sa_sigaction = note_end_request;
    sigemptyset(&action.sa_mask);
    // Not restarted: a blocking read returns, so that the request is seen.
    action.sa_flags = SA_SIGINFO;
    for (const int signal : end_signals) {
        ::sigaction(signal, &action, nullptr);
    }
}

EndSignals::EndSignals() {
    own_end_signals();
    wake_pipe.open();
    handle_signal(watchdog_signal, end_at_once, false);
    sigevent expiry{};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = watchdog_signal;
    has_watchdog = ::timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0;
    // A request that came before the pipe and the watchdog were there.
    if (raised) {
        start_watchdog();
        wake_pipe.wake();
    }
    ::signal(SIGPIPE, SIG_IGN);
    give_back_on_crash_from_now();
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
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        ::sigaction(crash_signals[i], &earlier_crash_actions[i], nullptr);
    }
}

bool EndSignals::is_raised() const {
    return raised;
}

bool EndSignals::is_stop_asked() const {
    return stop_asked;
}

void EndSignals::stop_process() const {
    stop_asked = false;
    wake_pipe.drain();
    if (raised) {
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
