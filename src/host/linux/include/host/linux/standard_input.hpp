#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace host {

// Standard input, read as the program takes it byte by byte, and never taken further than the
// program used it: whoever reads standard input after the program gets exactly the rest.
//
// A regular file is read ahead in blocks, and what was read ahead but not taken is given back by
// setting the file's offset back. A pipe is read in blocks too, without taking them: tee(2)
// copies what waits in it into a pipe of the program's own, the bytes are read from that copy,
// and only the bytes taken are then moved from standard input to the null device (splice(2)), a
// whole block once it is used up, and the part of the last block taken when the program ends.
// Anything else, or a pipe that tee cannot copy, is read a byte at a time.
//
// The unused rest is given back on every end of the process: its exit, also one that bypasses
// the program's own end (a library's quick_exit), and from a signal handler
// (`give_back_unused_standard_input`) at any moment.
class StandardInput {
  public:
    StandardInput();
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // A regular file never makes a read wait.
    bool is_file() const { return kind_.load(std::memory_order_relaxed) == Kind::file; }

    // The next byte already read ahead, if any. Only this thread writes the count of bytes taken,
    // so it moves on by a plain store, which a signal handler sees whole.
    std::optional<std::uint8_t> take_read_ahead() {
        const std::uint64_t taken = taken_.load(std::memory_order_relaxed);
        if (taken == block_end_) {
            return std::nullopt;
        }
        taken_.store(taken + 1, std::memory_order_relaxed);
        return buffer_[taken - block_start_];
    }

    // Whether a read would find bytes waiting, so that it cannot block.
    bool has_bytes_waiting();

    enum class Outcome : std::uint8_t { read, ended, interrupted };
    // Reads more once every byte read ahead was taken: a block of a file or a pipe, one byte of
    // anything else. The end of the input and a read that failed for good both count as its end;
    // an interrupted read, or a pipe found empty, may be tried again.
    Outcome read_more();

    // Leaves standard input just after the last byte taken. May run more than once, also in a
    // signal handler that interrupted any other call.
    void give_back_unused();

  private:
    static constexpr std::size_t block_size = 64 * 1024;

    enum class Kind : std::uint8_t { file, pipe, other };

    static Kind kind_of(int fd);
    Outcome read_file_block();
    Outcome read_pipe_block();
    Outcome read_byte();
    // Consumes `count` bytes known to wait in a pipe, moving them to the null device. It never
    // waits: should another reader of the pipe have taken some, there is nothing to wait for.
    void consume(std::size_t count);
    static Outcome outcome_of_failed_read(ssize_t count);
    // Makes the `count` bytes just read into the buffer the block that is taken next.
    void start_block(std::size_t count);
    // Moves the bytes taken from a pipe's copy out of the pipe.
    void consume_taken();

    // What an end gives back depends on it, so a signal handler reads it too.
    std::atomic<Kind> kind_;
    // The pipe that tee copies a pipe's waiting bytes into (read end, write end), and the null
    // device that the bytes taken are moved to from the pipe.
    std::array<int, 2> copy_{-1, -1};
    int null_device_ = -1;
    std::array<std::uint8_t, block_size> buffer_{};
    // The buffer's block as counts of the bytes read before its first byte and after its last.
    std::uint64_t block_start_ = 0;
    std::uint64_t block_end_ = 0;
    // The bytes of the block read from a pipe's copy that are still in standard input.
    std::size_t held_ = 0;
    // Bytes known to wait in a pipe or device beyond those held, counted down as they are read.
    int waiting_ = 0;
    // What an end gives back, up to date with each byte taken so that a signal handler can give
    // it back at any moment: the count of bytes taken since the program began to read, a file's
    // offset at that beginning, and how many of the bytes taken from a pipe's copy were moved out
    // of the pipe already.
    std::atomic<std::uint64_t> taken_ = 0;
    off_t file_start_ = -1;
    std::atomic<std::uint64_t> pipe_consumed_ = 0;
    static_assert(std::atomic<Kind>::is_always_lock_free);
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

// Gives back the unused rest of the standard input that the program reads, if any. Safe in a
// signal handler.
void give_back_unused_standard_input();

}  // namespace host
