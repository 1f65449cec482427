/*
 * Reads descriptor 0 in one of three ways, chosen by what it is open on, and keeps a count of the
 * bytes taken from which the unused rest can be restored. For a file the count gives the offset to
 * set; for a pipe, its difference from what was already moved out is moved to the null device.
 * Where neither way can be prepared, single bytes are read, so nothing is ever owed. One instance
 * is registered in an atomic pointer, through which exit functions and signal handlers reach it.
 */
#include "host/linux/standard_input.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/posix/signals_held_off.hpp"

namespace host {
namespace {

// The standard input whose unused rest is given back by any end of the process.
std::atomic<StandardInput*> given_back_at_end = nullptr;
static_assert(std::atomic<StandardInput*>::is_always_lock_free);

}  // namespace

void give_back_unused_standard_input() {
    if (StandardInput* input = given_back_at_end.load()) {
        input->give_back_unused();
    }
}

StandardInput::Kind StandardInput::kind_of(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return Kind::other;
    }
    return S_ISREG(status.st_mode)    ? Kind::file
           : S_ISFIFO(status.st_mode) ? Kind::pipe
                                      : Kind::other;
}

StandardInput::StandardInput() : kind_(kind_of(0)) {
    if (kind_ == Kind::file) {
        // The count of bytes taken starts at zero, whereas the file may have been partly read
        // before. With a start of 100 and 5 bytes taken, give_back_unused sets the offset to 105.
        file_start_ = ::lseek(0, 0, SEEK_CUR);
        if (file_start_ < 0) {
            kind_ = Kind::other;
        }
    } else if (kind_ == Kind::pipe) {
        null_device_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_device_ < 0 || ::pipe2(copy_.data(), O_CLOEXEC) != 0) {
            kind_ = Kind::other;
        }
    }
    // An instance registers only if it finds the pointer empty. The exit functions look at the
    // pointer when they run, so they do nothing once the destructor has cleared it.
    StandardInput* none = nullptr;
    if (given_back_at_end.compare_exchange_strong(none, this)) {
        std::atexit(give_back_unused_standard_input);
        std::at_quick_exit(give_back_unused_standard_input);
    }
}

StandardInput::~StandardInput() {
    StandardInput* self = this;
    // Comes before the descriptors are closed, so that a later give-back does not use a closed
    // one; another instance's registration stays.
    given_back_at_end.compare_exchange_strong(self, nullptr);
    for (const int fd : {copy_[0], copy_[1], null_device_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool StandardInput::has_bytes_waiting() {
    if (waiting_ <= 0) {
        int queued = 0;
        // FIONREAD counts the held bytes too, since tee left them in the pipe: with 10 queued and
        // 4 held, 6 are new.
        waiting_ = ::ioctl(0, FIONREAD, &queued) == 0 ? queued - static_cast<int>(held_) : 0;
    }
    return waiting_ > 0;
}

StandardInput::Outcome StandardInput::read_more() {
    switch (kind_) {
        case Kind::file:
            return read_file_block();
        case Kind::pipe:
            return read_pipe_block();
        case Kind::other:
            break;
    }
    return read_byte();
}

StandardInput::Outcome StandardInput::read_file_block() {
    const ssize_t count = ::read(0, buffer_.data(), buffer_.size());
    if (count <= 0) {
        return outcome_of_failed_read(count);
    }
    start_block(static_cast<std::size_t>(count));
    return Outcome::read;
}

// The block before this one was taken whole: it is consumed, and what waits now is copied.
StandardInput::Outcome StandardInput::read_pipe_block() {
    // Must come before tee, which copies from the front of the pipe and would otherwise deliver
    // the same bytes again.
    consume_taken();
    held_ = 0;
    const ssize_t copied = ::tee(0, copy_[1], buffer_.size(), SPLICE_F_NONBLOCK);
    if (copied == 0) {
        return Outcome::ended;
    }
    if (copied < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            waiting_ = 0;
            return Outcome::interrupted;
        }
        // Nothing is owed at this switch: the bytes taken were consumed above, and the failed tee
        // removed none.
        kind_ = Kind::other;
        return read_byte();
    }
    // The copy pipe was empty, so it now holds exactly the bytes copied.
    const auto copied_count = static_cast<std::size_t>(copied);
    std::size_t end = 0;
    while (end < copied_count) {
        const ssize_t count = ::read(copy_[0], buffer_.data() + end, copied_count - end);
        if (count > 0) {
            end += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    start_block(end);
    held_ = end;
    // May fall below zero when more bytes arrived since the last query; has_bytes_waiting then
    // asks again.
    waiting_ -= static_cast<int>(end);
    return end > 0 ? Outcome::read : Outcome::ended;
}

StandardInput::Outcome StandardInput::read_byte() {
    const ssize_t count = ::read(0, buffer_.data(), 1);
    if (count <= 0) {
        return outcome_of_failed_read(count);
    }
    --waiting_;
    start_block(1);
    return Outcome::read;
}

StandardInput::Outcome StandardInput::outcome_of_failed_read(ssize_t count) {
    return count < 0 && errno == EINTR ? Outcome::interrupted : Outcome::ended;
}

void StandardInput::consume(std::size_t count) {
    while (count > 0) {
        const ssize_t consumed =
            ::splice(0, nullptr, null_device_, nullptr, count, SPLICE_F_NONBLOCK);
        if (consumed > 0) {
            count -= static_cast<std::size_t>(consumed);
        } else if (consumed == 0 || errno != EINTR) {
            return;
        }
    }
}

// Every byte of the block before was taken: the count of bytes taken is at the new block's start.
void StandardInput::start_block(std::size_t count) {
    // With 10 bytes read before and a count of 4, the block spans 10 to 14, and the byte at count
    // 12 is buffer_[2].
    block_start_ = block_end_;
    block_end_ += count;
}

void StandardInput::consume_taken() {
    // No handler's give-back comes while the bytes are moved and counted: it would move them
    // twice.
    const SignalsHeldOff held_off;
    const std::uint64_t taken = taken_.load(std::memory_order_relaxed);
    // With 70 bytes taken and 64 already moved, 6 are moved now; the count stored next makes a
    // repeated call move nothing.
    consume(static_cast<std::size_t>(taken - pipe_consumed_.load(std::memory_order_relaxed)));
    pipe_consumed_.store(taken, std::memory_order_relaxed);
}

void StandardInput::give_back_unused() {
    switch (kind_.load()) {
        case Kind::file:
            ::lseek(0, file_start_ + static_cast<off_t>(taken_.load()), SEEK_SET);
            return;
        case Kind::pipe:
            return consume_taken();
        case Kind::other:
            return;
    }
}

}  // namespace host
