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
        keep_display_alive();
    }
    return read_byte();
}

void NativeConsole::flush_and_wait_for_key() {
    keyboard_.flush();
    wait_for_key();
}

}  // namespace host
