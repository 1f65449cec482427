// pentrail: draws with a one-pixel pen on a 320x200 four-colour screen, from the keyboard or
// from redirected standard input.
#include <memory>
#include <variant>

#include "app/program.hpp"
#include "host/linux/console.hpp"
#include "host/linux/event_loop.hpp"
#include "host/linux/signals.hpp"
#include "host/options/command_line.hpp"
#include "host/posix/standard_descriptors.hpp"
#include "host/posix/terminal.hpp"
#include "host/posix/terminal_screen.hpp"
#include "host/sdl_window/wayland_window.hpp"
#include "host/sdl_window/window.hpp"
#include "host/terminal_picture/terminal_picture.hpp"
#include "pc/machine.hpp"

namespace {

// The end signals are the program's from its first moment: once the system has loaded its
// libraries, before their own initialisation runs.
[[gnu::section(".preinit_array"), gnu::used]] constexpr void (*own_end_signals_first)() =
    host::own_end_signals;

// A window when a window system is reachable and `kind` allows one: the program's own on a
// Wayland compositor alone, else SDL's; at a virtual console its keys come from `terminal`.
std::unique_ptr<host::PolledOutput> open_window(host::DisplayKind kind, host::Terminal& terminal) {
    if (!host::may_use_window(kind)) {
        return nullptr;
    }
    if (std::unique_ptr<host::PolledOutput> window = host::sdl_window::open_wayland_window()) {
        return window;
    }
    return host::sdl_window::Window::open(terminal);
}

[[noreturn]] void run(const host::Choices& choices) {
    host::EndSignals signals;
    host::Terminal terminal;
    // Started in the background, the program opens its window before it touches the terminal,
    // which then stays the shell's; in the foreground it takes the terminal first, so that no key
    // typed meanwhile shows on it.
    const bool is_in_background = !terminal.is_in_foreground();
    std::unique_ptr<host::PolledOutput> display;
    if (is_in_background) {
        display = open_window(choices.display, terminal);
        if (display) {
            terminal.leave_alone();
        }
    }
    host::TerminalScreen text_screen(terminal);
    if (!display && !is_in_background) {
        display = open_window(choices.display, terminal);
    }
    if (!display) {
        // Else the terminal itself, when it can show the picture as the display kind allows.
        display = host::TerminalPicture::open(terminal, choices.display);
    }
    pc::VideoAdapter video(pc::video_setup_of(display != nullptr), text_screen);
    host::EventLoop input(terminal, signals, display.get(), video);
    pc::KeyboardService keyboard(input);
    host::Console console(terminal, signals, choices.keys, keyboard, input);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}

}  // namespace

int main(int argc, char** argv) {
    host::open_closed_standard_descriptors();
    const auto choices = host::read_choices(argc, argv);
    if (const int* exit_status = std::get_if<int>(&choices)) {
        return *exit_status;
    }
    run(std::get<host::Choices>(choices));
}
