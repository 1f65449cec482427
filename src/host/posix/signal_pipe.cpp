/*
 * Turns signals into something poll can wait for: wakes pile up as bytes in a non-blocking pipe,
 * and one drain takes them all together.
 */
#include "host/posix/signal_pipe.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace host {

void SignalPipe::open() {
    if (fds_[0] < 0 && ::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
    }
}

void SignalPipe::wake() const {
    const int saved_errno = errno;
    const char byte = 1;
    // A full pipe refuses the byte, which loses nothing: its read end is readable already.
    [[maybe_unused]] const ssize_t ignored = ::write(fds_[1], &byte, 1);
    errno = saved_errno;
}

bool SignalPipe::drain() const {
    bool had_bytes = false;
    char bytes[16];
    // Reads until the empty pipe returns -1 instead of blocking; 20 waiting bytes take reads of 16
    // and 4.
    while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        had_bytes = true;
    }
    return had_bytes;
}

void handle_signal(int signal, void (*handler)(int), bool restart) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = restart ? SA_RESTART : 0;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace host
