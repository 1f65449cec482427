/*
 * Buffers descriptor 0; `read_more` refills the buffer from its start, so it must run only once
 * the bytes read ahead are taken.
 */
#include "host/console/standard_input.hpp"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

bool is_regular_file(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

StandardInput::StandardInput() : is_file_(is_regular_file(0)) {}

bool StandardInput::has_bytes_waiting() {
    // Asks the kernel only once the last count is used up: 5 waiting bytes cover five one-byte
    // reads.
    if (waiting_ <= 0 && ::ioctl(0, FIONREAD, &waiting_) != 0) {
        waiting_ = 0;
    }
    return waiting_ > 0;
}

StandardInput::Outcome StandardInput::read_more() {
    const ssize_t count = ::read(0, buffer_.data(), is_file_ ? buffer_.size() : 1);
    if (count > 0) {
        waiting_ -= static_cast<int>(count);
        next_ = 0;
        end_ = static_cast<std::size_t>(count);
        return Outcome::read;
    }
    return count < 0 && errno == EINTR ? Outcome::interrupted : Outcome::ended;
}

void StandardInput::give_back_read_ahead() {
    // With 100 bytes read and 30 taken, the offset goes back by 70.
    if (is_file_ && next_ < end_) {
        ::lseek(0, -static_cast<off_t>(end_ - next_), SEEK_CUR);
        next_ = end_;
    }
}

}  // namespace host
