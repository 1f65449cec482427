// pentrail: draws with a one-pixel pen on a 320x200 four-colour screen, from the keyboard or
// from redirected standard input.
#include "app/program.hpp"
#include "host/console/console.hpp"
#include "host/console/terminal.hpp"
#include "host/input.hpp"
#include "host/signals.hpp"
#include "pc/machine.hpp"

int main() {
    host::EndSignals signals;
    host::Terminal terminal;
    host::Console console(terminal, signals);
    host::Input input(terminal, signals);

    // No display that can show the graphics mode: the console's monochrome text screen.
    const pc::Display display{pc::Adapter::monochrome, pc::Monitor::monochrome};
    pc::VideoAdapter video({display, pc::monochrome_text_mode, pc::default_cursor_shape,
                            pc::equipment_byte_of(display)},
                           console);
    pc::KeyboardService keyboard(input);
    console.connect(keyboard);
    pc::Machine machine{video, keyboard, console};
    app::Program(machine).run();
}
