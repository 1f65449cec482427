#include "host/linux/standard_input.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Standard input replaced by `fd` for a test, and given back to the test process after it.
class StandardInputOf {
  public:
    explicit StandardInputOf(int fd) : earlier_(::dup(0)) { ::dup2(fd, 0); }
    ~StandardInputOf() {
        ::dup2(earlier_, 0);
        ::close(earlier_);
    }
    StandardInputOf(const StandardInputOf&) = delete;
    StandardInputOf& operator=(const StandardInputOf&) = delete;

  private:
    int earlier_;
};

const std::string keys(100000, 'd');

// Takes `count` bytes, reading more as a program does.
void take(host::StandardInput& input, int count) {
    for (int taken = 0; taken < count; ++taken) {
        while (!input.take_read_ahead()) {
            ASSERT_EQ(input.read_more(), host::StandardInput::Outcome::read);
        }
    }
}

// The give-back that a signal handler makes, at once after bytes were taken: standard input is
// left just after the last byte taken, not where the block read ahead ends.
TEST(StandardInput, AHandlersGiveBackLeavesAFileJustAfterTheLastByteTaken) {
    std::FILE* file = std::tmpfile();
    std::fputs(keys.c_str(), file);
    std::fflush(file);
    ::lseek(::fileno(file), 0, SEEK_SET);
    const StandardInputOf redirected(::fileno(file));
    {
        host::StandardInput input;
        take(input, 70000);
        host::give_back_unused_standard_input();
        EXPECT_EQ(::lseek(0, 0, SEEK_CUR), 70000);
    }
    std::fclose(file);
}

TEST(StandardInput, AHandlersGiveBackTakesFromAPipeOnlyTheBytesTaken) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], keys.data(), 60000), 60000);
    const StandardInputOf redirected(ends[0]);
    {
        host::StandardInput input;
        take(input, 1234);
        host::give_back_unused_standard_input();
        int waiting = 0;
        ASSERT_EQ(::ioctl(0, FIONREAD, &waiting), 0);
        EXPECT_EQ(waiting, 60000 - 1234);
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
