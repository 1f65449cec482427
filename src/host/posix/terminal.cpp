#include "host/posix/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "host/timing/frame_pacer.hpp"

namespace host {
namespace {

constexpr std::string_view show_cursor = "\x1b[?25h";
// How long a write waits for a terminal that does not take its bytes: short enough that the end
// of the program, with its few writes, stays within a second.
constexpr auto write_patience = std::chrono::milliseconds(500);
// The deadline of a write that waits for nothing. It reads no clock, so that the watchdog's
// and crash handlers, which give the terminal back at once, only write and set modes.
constexpr Terminal::Deadline at_once{};
// String terminator: ends a control string (an image, say) that output given up cut short, and
// cancels an escape sequence cut short, so that what is written next is read as it is meant.
constexpr std::string_view end_of_cut_sequence = "\x1b\\";

// The outcome of a write: how much the terminal took, and whether it is gone.
struct Written {
    std::size_t count = 0;
    bool is_gone = false;
};

// Writes `bytes`, waiting while the terminal's buffer is full until `deadline`; gives up then
// and when the terminal is gone. Safe in a signal handler: the steady clock is read, where a write
// waits, with clock_gettime (CLOCK_MONOTONIC on Linux).
Written write_until(int fd, std::string_view bytes, Terminal::Deadline deadline) {
    Written result;
    while (result.count < bytes.size()) {
        const ssize_t written =
            ::write(fd, bytes.data() + result.count, bytes.size() - result.count);
        if (written > 0) {
            result.count += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            result.is_gone = true;
            break;
        }
        if (deadline == at_once) {
            break;
        }
        const int left_ms = milliseconds_until(deadline);
        pollfd writable{fd, POLLOUT, 0};
        if (left_ms <= 0 || ::poll(&writable, 1, left_ms) == 0) {
            break;
        }
    }
    return result;
}

// The terminal taken over, given back by any exit of the process, also one that bypasses the
// program's own end (a library that calls exit), and from signal handlers.
std::atomic<Terminal*> taken_over = nullptr;
static_assert(std::atomic<Terminal*>::is_always_lock_free);

}  // namespace

void give_back_taken_over_terminal() {
    if (Terminal* terminal = taken_over.load()) {
        terminal->give_back();
    }
}

bool has_taken_over_a_terminal() {
    return taken_over.load() != nullptr;
}

void give_back_taken_over_terminal_at_once() {
    if (Terminal* terminal = taken_over.load()) {
        terminal->give_back_at_once();
    }
}

Terminal::Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) {
    if (fd_ >= 0 && ::tcgetattr(fd_, &saved_) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

Terminal::~Terminal() {
    give_back();
    Terminal* self = this;
    taken_over.compare_exchange_strong(self, nullptr);
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Terminal::is_in_foreground() const {
    return is_present() && ::tcgetpgrp(fd_) == ::getpgrp();
}

void Terminal::leave_alone() {
    if (is_present() && !is_taken_over_) {
        ::close(fd_);
        fd_ = -1;
    }
}

void Terminal::take_over() {
    if (!is_present()) {
        return;
    }
    termios modes = saved_;
    modes.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | IEXTEN | ISIG));
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    if (::tcsetattr(fd_, TCSANOW, &modes) != 0) {
        return;
    }
    is_taken_over_ = true;
    Terminal* none = nullptr;
    if (taken_over.compare_exchange_strong(none, this)) {
        std::atexit(give_back_taken_over_terminal);
        std::at_quick_exit(give_back_taken_over_terminal);
    }
}

void Terminal::set_signal_keys(bool on) {
    termios modes{};
    if (!is_present() || ::tcgetattr(fd_, &modes) != 0) {
        return;
    }
    modes.c_lflag = on ? (modes.c_lflag | ISIG) : (modes.c_lflag & static_cast<tcflag_t>(~ISIG));
    ::tcsetattr(fd_, TCSANOW, &modes);
}

void Terminal::give_back() {
    // Once: a second reset would pop a mode that the terminal's user had pushed.
    if (!is_present() || !is_taken_over_.exchange(false)) {
        return;
    }
    const Deadline deadline = write_deadline();
    if (has_waiting_output()) {
        write_until(fd_, end_of_cut_sequence, deadline);
    }
    is_stalled_ = !write_reset(deadline);
    ::tcsetattr(fd_, TCSANOW, &saved_);
    write_until(fd_, show_cursor, write_deadline());
}

void Terminal::give_back_at_once() {
    if (!is_present()) {
        return;
    }
    // Called from a signal handler, which may have cut short any change the program was making:
    // it reads only what is atomic or stays put, and takes output cut short for granted.
    if (is_taken_over_.exchange(false)) {
        write_until(fd_, end_of_cut_sequence, at_once);
        write_reset(at_once);
    }
    // A give-back that this end cut short may not have put the modes back yet; unlike the
    // reset, the modes and the cursor can be put back twice.
    ::tcsetattr(fd_, TCSANOW, &saved_);
    write_until(fd_, show_cursor, at_once);
}

bool Terminal::write_reset(Deadline deadline) {
    const std::size_t length = reset_length_.load();
    return write_until(fd_, {reset_.data(), length}, deadline).count == length;
}

void Terminal::give_back_for_stop() {
    is_given_back_for_stop_ = is_taken_over_ && ::tcgetattr(fd_, &modes_at_stop_) == 0;
    give_back();
    waiting_.clear();
    is_stalled_ = false;
}

void Terminal::take_back_after_stop() {
    // The modes to give back at the end are those the shell left while the process was stopped.
    if (!std::exchange(is_given_back_for_stop_, false) || ::tcgetattr(fd_, &saved_) != 0) {
        return;
    }
    is_taken_over_ = ::tcsetattr(fd_, TCSANOW, &modes_at_stop_) == 0;
    ++takebacks_;
}

void Terminal::reset_on_give_back(std::string_view sequence) {
    // A give-back that comes while the sequence changes writes none.
    reset_length_ = 0;
    const std::size_t length = std::min(sequence.size(), reset_.size());
    std::copy_n(sequence.begin(), length, reset_.begin());
    reset_length_ = length;
}

void Terminal::write(std::string_view bytes) {
    if (is_present()) {
        waiting_ += bytes;
        write_waiting(write_deadline());
        is_stalled_ = has_waiting_output();
    }
}

void Terminal::send(std::string_view bytes) {
    if (is_present()) {
        waiting_ += bytes;
        send_waiting();
    }
}

void Terminal::send_waiting() {
    write_waiting(at_once);
}

void Terminal::write_waiting(Deadline deadline) {
    if (waiting_.empty() || hung_up_) {
        return;
    }
    const Written written = write_until(fd_, waiting_, deadline);
    waiting_.erase(0, written.count);
    hung_up_ = written.is_gone;
    if (waiting_.empty()) {
        is_stalled_ = false;
    }
}

Terminal::Deadline Terminal::write_deadline() const {
    return is_stalled_ ? at_once : Clock::now() + write_patience;
}

std::size_t Terminal::read_available(std::span<std::uint8_t> buffer) {
    if (read_ahead_.empty()) {
        return read_device(buffer);
    }
    const std::size_t count = std::min(buffer.size(), read_ahead_.size());
    const auto taken = read_ahead_.begin() + static_cast<std::ptrdiff_t>(count);
    std::copy(read_ahead_.begin(), taken, buffer.begin());
    read_ahead_.erase(read_ahead_.begin(), taken);
    return count;
}

std::span<const std::uint8_t> Terminal::read_ahead() {
    const std::size_t kept = read_ahead_.size();
    if (kept == read_ahead_limit) {
        return {};
    }
    read_ahead_.resize(read_ahead_limit);
    read_ahead_.resize(kept + read_device(std::span(read_ahead_).subspan(kept)));
    return std::span(read_ahead_).subspan(kept);
}

std::size_t Terminal::read_device(std::span<std::uint8_t> buffer) {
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

void Terminal::discard_input() {
    read_ahead_.clear();
    if (is_present()) {
        ::tcflush(fd_, TCIFLUSH);
    }
}

}  // namespace host
