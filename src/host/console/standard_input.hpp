#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace host {

// Standard input, read as the program takes it byte by byte. A regular file is read ahead in
// blocks, and what was read ahead but not taken is given back at the end by setting the file's
// offset back, so that whoever reads the file on sees the rest. A pipe or device is read a byte
// at a time, so that nothing is taken from it that the program does not use.
class StandardInput {
  public:
    StandardInput();

    // A regular file never makes a read wait.
    bool is_file() const { return is_file_; }

    // The next byte already read ahead, if any.
    std::optional<std::uint8_t> take_read_ahead() {
        if (next_ == end_) {
            return std::nullopt;
        }
        return buffer_[next_++];
    }

    // Whether a read would find bytes waiting, so that it cannot block.
    bool has_bytes_waiting();

    enum class Outcome : std::uint8_t { read, ended, interrupted };
    // Reads more: a block of a file, one byte of anything else. The end of the input and a read
    // that failed for good both count as its end; an interrupted read may be tried again.
    Outcome read_more();

    // Sets a file's offset back to just after the last byte taken.
    void give_back_read_ahead();

  private:
    static constexpr std::size_t block_size = 64 * 1024;

    bool is_file_;
    std::array<std::uint8_t, block_size> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    // Bytes known to wait in a pipe or device, counted down as they are read.
    int waiting_ = 0;
};

}  // namespace host
