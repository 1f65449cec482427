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
        file_offset_taken_ = ::lseek(0, 0, SEEK_CUR);
        if (file_offset_taken_ < 0) {
            kind_ = Kind::other;
        }
    } else if (kind_ == Kind::pipe) {
        null_device_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_device_ < 0 || ::pipe2(copy_.data(), O_CLOEXEC) != 0) {
            kind_ = Kind::other;
        }
    }
    StandardInput* none = nullptr;
    if (given_back_at_end.compare_exchange_strong(none, this)) {
        std::atexit(give_back_unused_standard_input);
        std::at_quick_exit(give_back_unused_standard_input);
    }
}

StandardInput::~StandardInput() {
    StandardInput* self = this;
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
    next_ = 0;
    end_ = static_cast<std::size_t>(count);
    return Outcome::read;
}

// The block before this one was taken whole: it is consumed, and what waits now is copied.
StandardInput::Outcome StandardInput::read_pipe_block() {
    consume_taken();
    next_ = end_ = held_ = 0;
    const ssize_t copied = ::tee(0, copy_[1], buffer_.size(), SPLICE_F_NONBLOCK);
    if (copied == 0) {
        return Outcome::ended;
    }
    if (copied < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            waiting_ = 0;
            return Outcome::interrupted;
        }
        kind_ = Kind::other;
        return read_byte();
    }
    // The copy pipe was empty, so it now holds exactly the bytes copied.
    const auto copied_count = static_cast<std::size_t>(copied);
    while (end_ < copied_count) {
        const ssize_t count = ::read(copy_[0], buffer_.data() + end_, copied_count - end_);
        if (count > 0) {
            end_ += static_cast<std::size_t>(count);
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    held_ = end_;
    waiting_ -= static_cast<int>(end_);
    return end_ > 0 ? Outcome::read : Outcome::ended;
}

StandardInput::Outcome StandardInput::read_byte() {
    const ssize_t count = ::read(0, buffer_.data(), 1);
    if (count <= 0) {
        return outcome_of_failed_read(count);
    }
    --waiting_;
    next_ = 0;
    end_ = 1;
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

void StandardInput::note_taken() {
    if (kind_ == Kind::file) {
        file_offset_taken_.fetch_add(1, std::memory_order_relaxed);
    } else if (kind_ == Kind::pipe) {
        pipe_bytes_taken_.fetch_add(1, std::memory_order_relaxed);
    }
}

void StandardInput::consume_taken() {
    // No handler's give-back comes while the bytes are moved and counted: it would move them
    // twice.
    const SignalsHeldOff held_off;
    consume(pipe_bytes_taken_.exchange(0));
}

void StandardInput::give_back_unused() {
    if (const off_t offset = file_offset_taken_.load(); offset >= 0) {
        ::lseek(0, offset, SEEK_SET);
    }
    consume_taken();
}

}  // namespace host
