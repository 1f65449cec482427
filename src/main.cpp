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
#include "host/sdl_window/window.hpp"
#include "host/terminal_picture/terminal_picture.hpp"
#include "pc/machine.hpp"

namespace {

// A window when a window system is reachable and `kind` allows one, else the terminal itself
// when it can show the picture as `kind` allows; none when neither can.
std::unique_ptr<host::PolledOutput> open_display(host::DisplayKind kind, host::Terminal& terminal) {
    if (host::may_use_window(kind)) {
        if (std::unique_ptr<host::PolledOutput> window = host::sdl_window::Window::open(terminal)) {
            return window;
        }
    }
    return host::TerminalPicture::open(terminal, kind);
}

[[noreturn]] void run(const host::Choices& choices) {
    host::EndSignals signals;
    host::Terminal terminal;
    host::TerminalScreen text_screen(terminal);
    const std::unique_ptr<host::PolledOutput> display = open_display(choices.display, terminal);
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
