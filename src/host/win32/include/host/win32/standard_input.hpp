#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace host::win32 {

// Standard input, read as the program takes it byte by byte, and never taken further than the
// program used it: whoever reads standard input after the program gets exactly the rest.
//
// A file is read ahead in blocks, and what was read ahead but not taken is given back by setting
// the file's pointer back. A pipe is looked into without taking (PeekNamedPipe): what waits in it
// is copied, up to a block, and only the bytes the program took are then read out of it. When
// nothing waits, a thread of its own reads the next byte, only when the program asks for it, so
// that the program can look after its window while the writer keeps it waiting. Anything else
// (the null device) is read a byte at a time.
class StandardInput {
  public:
    StandardInput();

    bool is_pipe() const { return pipe_reader_ != nullptr; }

    // The next byte already read ahead, if any.
    std::optional<std::uint8_t> take_read_ahead() {
        if (next_ == end_) {
            return std::nullopt;
        }
        return buffer_[next_++];
    }

    // Whether the pipe has no byte waiting that the program could take without waiting.
    bool is_pipe_empty();
    // Has the pipe's thread read the next byte, unless it does so already; the event that is set
    // once the byte, or the pipe's end, is there.
    HANDLE ask_for_byte();

    enum class Outcome : std::uint8_t { read, ended };
    // Reads more once every byte read ahead was taken: a block of a file, what waits in a pipe
    // (else its next byte, waited for), one byte of anything else. The end of the input and a
    // read that failed for good both count as its end.
    Outcome read_more();

    // Leaves standard input just after the last byte taken. May run more than once.
    void give_back_unused();

  private:
    static constexpr std::size_t block_size = 64 * 1024;

    struct PipeReader;

    Outcome take_byte_of_pipe();
    // Copies what waits in the pipe into the buffer, without taking it; false when nothing does.
    bool peek_pipe();
    // Takes out of the pipe the bytes that were looked at and that the program took.
    void take_used_of_pipe();

    HANDLE handle_;
    bool is_file_;
    // What the pipe's thread shares with the program; it lives as long as the thread, which
    // waits in a read or for the next question until the process ends.
    PipeReader* pipe_reader_ = nullptr;
    bool is_asked_ = false;
    // Whether the buffer's bytes are still in the pipe, looked at but not taken.
    bool is_peeked_ = false;
    std::array<std::uint8_t, block_size> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace host::win32
