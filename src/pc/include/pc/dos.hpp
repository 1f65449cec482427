#pragma once

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace pc {

// The standard handles of a process.
enum class Handle : std::uint8_t { standard_input = 0, standard_output = 1 };

// The device information word of a handle (bits as the operating system reports them).
struct DeviceInfo {
    static constexpr std::uint16_t console_input = 0x0001;
    static constexpr std::uint16_t console_output = 0x0002;
    static constexpr std::uint16_t character_device = 0x0080;

    std::uint16_t word = 0;
};

// Stand-in for the operating system's console services that the program calls. A host
// implements them on the real machine.
class Dos {
  public:
    virtual ~Dos() = default;

    // Device information of a standard handle: a file, the console, or another device.
    virtual DeviceInfo device_information(Handle handle) = 0;
    // Reads one byte of standard input. None at the end of the input, and none when the read
    // failed for good: a failed read never hands on a byte (an interrupted read is retried).
    virtual std::optional<std::uint8_t> read_standard_input() = 0;
    // The break-checking flag: whether Ctrl+C and Ctrl+Break at the console stop the program.
    virtual bool break_checking() = 0;
    virtual void set_break_checking(bool on) = 0;
    // Direct console output of one character to standard output, without interpretation.
    virtual void write_console(std::uint8_t character) = 0;
    // Discards every keystroke already typed, then waits for one keystroke without echo.
    virtual void flush_and_wait_for_key() = 0;
    // Ends the process with an exit status. Should a host's exit ever return, the process
    // stops here rather than run on past its end.
    [[noreturn]] void end_process(std::uint8_t status) {
        exit_process(status);
        std::abort();
    }

  private:
    // Ends the process; never returns.
    virtual void exit_process(std::uint8_t status) = 0;
};

}  // namespace pc
