#pragma once

#include <windows.h>

#include <optional>

#include "pc/video_adapter.hpp"

namespace host::win32 {

// The console the program was started from (cmd, PowerShell, Windows Terminal): its keyboard and
// its screen, whatever the standard handles are, held for the run. The screen is the machine's
// text screen; the keyboard's mode and the cursor are put back as they were found on every end.
// Without a console there is neither, and the text screen shows nothing.
class ConsoleDevices : public pc::TextScreen {
  public:
    ConsoleDevices();
    ~ConsoleDevices() override;
    ConsoleDevices(const ConsoleDevices&) = delete;
    ConsoleDevices& operator=(const ConsoleDevices&) = delete;

    // The console's keyboard; null without a console.
    HANDLE keyboard() const { return input_; }
    // Whether the console's keyboard is there to read and to set modes on.
    bool has_keyboard() const { return input_mode_.has_value(); }

    // Puts the keyboard's mode and the cursor back as they were found.
    void give_back();

    // pc::TextScreen
    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition position) override;
    void set_cursor_shape(pc::CursorShape shape) override;

  private:
    // The console screen's visible part: where its text screen's rows are.
    std::optional<SMALL_RECT> visible_part() const;

    HANDLE input_;
    HANDLE output_;
    std::optional<DWORD> input_mode_;
    std::optional<CONSOLE_CURSOR_INFO> cursor_;
};

// The mode of a console handle; none when `console` is not one.
std::optional<DWORD> mode_of(HANDLE console);

}  // namespace host::win32
