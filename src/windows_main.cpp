// pentrail on Windows: draws with a one-pixel pen on a 320x200 four-colour screen, shown in a
// window, from the keyboard or from redirected standard input. Built twice: as pentrail.exe, a
// window program, and as pentrail.com, a console program.
#include <memory>
#include <variant>

#include "app/program.hpp"
#include "host/options/command_line.hpp"
#include "host/win32/console.hpp"
#include "host/win32/end_events.hpp"
#include "host/win32/event_loop.hpp"
#include "host/win32/window.hpp"
#include "pc/machine.hpp"

namespace {

// The window when `kind` allows one and Windows can make it; Windows has no terminal picture.
std::unique_ptr<host::win32::Window> open_window(host::DisplayKind kind) {
    if (host::may_use_window(kind)) {
        return host::win32::Window::open();
    }
    return nullptr;
}

[[noreturn]] void run(const host::Choices& choices) {
    host::win32::EndEvents end_events;
    host::win32::ConsoleDevices console_devices;
    const std::unique_ptr<host::win32::Window> window = open_window(choices.display);
    pc::VideoAdapter video(pc::video_setup_of(window != nullptr), console_devices);
    host::win32::EventLoop input(end_events, console_devices.keyboard(), window.get(), video);
    pc::KeyboardService keyboard(input);
    host::win32::Console console(console_devices, end_events, choices.keys, keyboard, input);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}

}  // namespace

int main(int argc, char** argv) {
    const auto choices = host::read_choices(argc, argv);
    if (const int* exit_status = std::get_if<int>(&choices)) {
        return *exit_status;
    }
    run(std::get<host::Choices>(choices));
}
