// pentrail: draws with a one-pixel pen on a 320x200 four-colour screen, from the keyboard or
// from redirected standard input.
#include "app/program.hpp"
#include "host/console/console.hpp"
#include "host/console/input.hpp"
#include "host/console/signals.hpp"
#include "host/console/terminal.hpp"
#include "host/terminal/terminal_display.hpp"
#include "host/window/window.hpp"
#include "pc/machine.hpp"

namespace {

// A window shows the graphics mode as a VGA with a colour monitor does; without one, the
// machine has only the console's monochrome text screen.
pc::VideoSetup video_setup(bool has_window) {
    const pc::Display display = has_window
                                    ? pc::Display{pc::Adapter::vga, pc::Monitor::colour}
                                    : pc::Display{pc::Adapter::monochrome, pc::Monitor::monochrome};
    return {display, has_window ? pc::colour_text_80_mode : pc::monochrome_text_mode,
            pc::default_cursor_shape, pc::equipment_byte_of(display)};
}

// A window when a window system is reachable, else the terminal itself when it can show the
// picture; none when neither can.
std::unique_ptr<host::Display> open_display(host::Terminal& terminal) {
    if (std::unique_ptr<host::Display> window = host::Window::open()) {
        return window;
    }
    return host::TerminalDisplay::open(terminal);
}

}  // namespace

int main() {
    host::EndSignals signals;
    host::Terminal terminal;
    host::Console console(terminal, signals);
    const std::unique_ptr<host::Display> display = open_display(terminal);
    pc::VideoAdapter video(video_setup(display != nullptr), console);
    host::Input input(terminal, signals, display.get(), video);
    pc::KeyboardService keyboard(input);
    console.connect(keyboard, input);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}
