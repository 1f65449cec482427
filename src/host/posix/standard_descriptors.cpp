#include "host/posix/standard_descriptors.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

bool is_closed(int fd) {
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

void open_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        // open takes the lowest free number: `fd`, once the lower ones are open.
        if (is_closed(fd) && ::open("/dev/null", O_RDWR) < 0) {
            return;
        }
    }
}

}  // namespace host
