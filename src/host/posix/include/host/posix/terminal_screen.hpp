#pragma once

#include "host/posix/terminal.hpp"
#include "pc/video_adapter.hpp"

namespace host {

// The controlling terminal as the machine's text screen: blanking, the cursor and its shape
// become control sequences on the terminal device, never in a redirected output. Making it takes
// the terminal over for the run, so that every key reaches the program unseen from the first
// moment on.
class TerminalScreen : public pc::TextScreen {
  public:
    explicit TerminalScreen(Terminal& terminal);

    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition position) override;
    void set_cursor_shape(pc::CursorShape shape) override;

  private:
    Terminal& terminal_;
};

}  // namespace host
