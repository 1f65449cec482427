#include "host/console/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace host {
namespace {

constexpr std::string_view show_cursor = "\x1b[?25h";

// Writes all of `bytes`, waiting while the terminal's buffer is full; gives up when the terminal
// is gone. Safe in a signal handler.
void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else if (written == 0 || errno != EINTR) {
            return;
        }
    }
}

// The terminal taken over, given back by any exit of the process, also one that bypasses the
// program's own end (a library that calls exit) and a crash.
const Terminal* taken_over = nullptr;

void give_back_taken_over_terminal() {
    if (taken_over) {
        taken_over->give_back();
    }
}

// The signals of a crash, and what handled them before.
constexpr std::array crash_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, crash_signals.size()> earlier_crash_actions{};

// Gives the terminal back, then lets the crash go on as it would have: to the handler that was
// there before (a sanitizer's report) or to the signal's default, which ends the process.
void give_back_on_crash(int signal) {
    give_back_taken_over_terminal();
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        if (crash_signals[i] == signal) {
            ::sigaction(signal, &earlier_crash_actions[i], nullptr);
        }
    }
    ::raise(signal);
}

void give_back_on_every_end() {
    std::atexit(give_back_taken_over_terminal);
    std::at_quick_exit(give_back_taken_over_terminal);
    struct sigaction action {};
    action.sa_handler = give_back_on_crash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < crash_signals.size(); ++i) {
        ::sigaction(crash_signals[i], &action, &earlier_crash_actions[i]);
    }
}

}  // namespace

Terminal::Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) {
    if (fd_ >= 0 && ::tcgetattr(fd_, &saved_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Terminal::~Terminal() {
    give_back();
    if (taken_over == this) {
        taken_over = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void Terminal::take_over() {
    if (!is_present()) {
        return;
    }
    termios modes = saved_;
    modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN));
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    is_taken_over_ = ::tcsetattr(fd_, TCSANOW, &modes) == 0;
    if (is_taken_over_ && !taken_over) {
        taken_over = this;
        give_back_on_every_end();
    }
}

bool Terminal::are_signal_keys_on() const {
    termios modes{};
    return is_present() && ::tcgetattr(fd_, &modes) == 0 && (modes.c_lflag & ISIG) != 0;
}

void Terminal::set_signal_keys(bool on) {
    termios modes{};
    if (!is_present() || ::tcgetattr(fd_, &modes) != 0) {
        return;
    }
    modes.c_lflag = on ? (modes.c_lflag | ISIG) : (modes.c_lflag & static_cast<tcflag_t>(~ISIG));
    ::tcsetattr(fd_, TCSANOW, &modes);
}

void Terminal::give_back() const {
    if (!is_present() || !is_taken_over_) {
        return;
    }
    write_all(fd_, {reset_.data(), reset_length_});
    ::tcsetattr(fd_, TCSANOW, &saved_);
    write_all(fd_, show_cursor);
}

void Terminal::reset_on_give_back(std::string_view sequence) {
    reset_length_ = std::min(sequence.size(), reset_.size());
    std::copy_n(sequence.begin(), reset_length_, reset_.begin());
}

void Terminal::write(std::string_view bytes) const {
    if (is_present()) {
        write_all(fd_, bytes);
    }
}

std::size_t Terminal::read_available(std::span<std::uint8_t> buffer) {
    if (!is_present() || hung_up_) {
        return 0;
    }
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count > 0) {
            return static_cast<std::size_t>(count);
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        hung_up_ = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        return 0;
    }
}

bool Terminal::wait_for_input(int timeout_ms) const {
    if (!is_present() || hung_up_) {
        return false;
    }
    pollfd watched{fd_, POLLIN, 0};
    return ::poll(&watched, 1, timeout_ms) > 0;
}

void Terminal::discard_input() const {
    if (is_present()) {
        ::tcflush(fd_, TCIFLUSH);
    }
}

}  // namespace host
