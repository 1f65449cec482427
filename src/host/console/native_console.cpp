#include "host/console/native_console.hpp"

namespace host {

pc::DeviceInfo NativeConsole::device_information(pc::Handle handle) {
    if (handle == pc::Handle::standard_input && keys_ == KeySource::keyboard) {
        return console_device;
    }
    return device_of(handle);
}

std::optional<std::uint8_t> NativeConsole::read_standard_input() {
    if (window_looks_.is_due()) {
        look_at_display();
    }
    return read_byte();
}

// Out of line, so that reading the bytes between the looks, on every key, saves and restores no
// registers for the look.
[[gnu::noinline]] void NativeConsole::look_at_display() {
    keep_display_alive();
}

void NativeConsole::flush_and_wait_for_key() {
    keyboard_.flush();
    wait_for_key();
}

}  // namespace host
