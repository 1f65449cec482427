/*
 * Turns the signals that ask the process to end into a flag and a byte in a pipe, so that a poll
 * on `wake_fd` wakes and `is_raised` then tells why.
 */
#include "host/console/signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace host {
namespace {

constexpr std::array end_signals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

volatile sig_atomic_t raised = 0;
int wake_pipe[2] = {-1, -1};

// The flag is set before the write, so that whoever the byte wakes finds it set; errno is restored
// for the interrupted code.
void note_end_request(int) {
    const int saved_errno = errno;
    raised = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
    errno = saved_errno;
}

}  // namespace

EndSignals::EndSignals() {
    // Non-blocking, so that a full pipe cannot stall the handler.
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = note_end_request;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking read returns so that the request is seen
    for (const int signal : end_signals) {
        ::sigaction(signal, &action, nullptr);
    }
    ::signal(SIGPIPE, SIG_IGN);
}

EndSignals::~EndSignals() {
    for (const int signal : end_signals) {
        ::signal(signal, SIG_DFL);
    }
}

bool EndSignals::is_raised() const {
    return raised != 0;
}

int EndSignals::wake_fd() const {
    return wake_pipe[0];
}

}  // namespace host
