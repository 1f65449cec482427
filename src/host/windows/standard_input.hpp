#pragma once

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace host {

// Standard input, read as the program takes it byte by byte, and never taken further than the
// program used it: whoever reads standard input after the program gets exactly the rest.
//
// A file is read ahead in blocks, and what was read ahead but not taken is given back by setting
// the file's pointer back. A pipe is read a byte at a time, once a look into it found the byte
// waiting, so that a wait for the writer can look after the window meanwhile. Anything else (the
// null device) is read a byte at a time.
class StandardInput {
  public:
    StandardInput();

    bool is_file() const { return kind_ == Kind::file; }
    bool is_pipe() const { return kind_ == Kind::pipe; }

    // The next byte already read ahead, if any.
    std::optional<std::uint8_t> take_read_ahead() {
        if (next_ == end_) {
            return std::nullopt;
        }
        return buffer_[next_++];
    }

    // Whether a read finds a byte, or the pipe's end, without waiting.
    bool is_readable() const;

    enum class Outcome : std::uint8_t { read, ended };
    // Reads more once every byte read ahead was taken: a block of a file, one byte of anything
    // else. The end of the input and a read that failed for good both count as its end.
    Outcome read_more();

    // Leaves standard input just after the last byte taken. May run more than once.
    void give_back_unused();

  private:
    static constexpr std::size_t block_size = 64 * 1024;

    enum class Kind : std::uint8_t { file, pipe, other };

    HANDLE handle_;
    Kind kind_;
    std::array<std::uint8_t, block_size> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

}  // namespace host
