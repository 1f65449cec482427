#pragma once

#include <windows.h>

#include <optional>

#include "host/options/key_source.hpp"
#include "host/windows/end_events.hpp"
#include "host/windows/standard_input.hpp"
#include "pc/dos.hpp"
#include "pc/keyboard_service.hpp"
#include "pc/video_adapter.hpp"

namespace host {

class EventLoop;

// The operating system's console services on Windows: the standard handles, with the console
// the program was started from (cmd, PowerShell, Windows Terminal) as the console. The console's
// own Ctrl+C handling stands in for the break checking; text-mode screen work goes to the
// console's screen, never into a redirected output. The console's modes and cursor are put back
// as they were on every end. When the keys are to come from the keyboard, standard input counts
// as the console whatever it is, and is never read.
class Console : public pc::Dos, public pc::TextScreen {
  public:
    Console(const EndEvents& end_events, KeySource keys);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // The keyboard whose type-ahead buffer a flush empties, and the input that keeps the window
    // alive while redirected input is read.
    void connect(pc::KeyboardService& keyboard, EventLoop& input) {
        keyboard_ = &keyboard;
        input_ = &input;
    }

    // Hides the console window when it is the program's alone (the program was started from the
    // desktop, not from a console), while the program's own window shows the picture.
    void hide_if_its_own();

    // The console's keyboard; null without a console.
    HANDLE keyboard() const { return console_input_; }

    // pc::Dos
    pc::DeviceInfo device_information(pc::Handle handle) override;
    std::optional<std::uint8_t> read_standard_input() override;
    bool break_checking() override;
    void set_break_checking(bool on) override;
    void write_console(std::uint8_t character) override;
    void flush_and_wait_for_key() override;

    // pc::TextScreen
    void blank(pc::TextArea area, int columns) override;
    void move_cursor(pc::TextPosition position) override;
    void set_cursor_shape(pc::CursorShape shape) override;

  private:
    void exit_process(std::uint8_t status) override;
    void give_back();
    // The console screen's visible part: where its text screen's rows are.
    std::optional<SMALL_RECT> visible_part() const;

    const EndEvents& end_events_;
    const KeySource keys_;
    pc::KeyboardService* keyboard_ = nullptr;
    EventLoop* input_ = nullptr;
    StandardInput standard_input_;
    // The console's keyboard and screen, whatever the standard handles are; none without a
    // console.
    HANDLE console_input_;
    HANDLE console_output_;
    // The console keyboard's mode as the program found it.
    std::optional<DWORD> input_mode_;
    std::optional<CONSOLE_CURSOR_INFO> cursor_;
    // Bytes of redirected input taken until the window is looked at again.
    int bytes_until_window_look_ = 0;
    // The break checking where there is no console to hold it.
    bool break_checking_ = true;
};

}  // namespace host
