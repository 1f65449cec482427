#pragma once

#include <optional>
#include <string>

#include "host/picture/shown_picture.hpp"
#include "pc/machine.hpp"

namespace icon {

// A PC with a VGA and a colour monitor whose standard input is a file of keys and whose standard
// output is redirected: the program draws what the keys say, with no one to see it. It keeps the
// picture as shown when the keys run out, before the program's end puts the text screen back.
class KeyFileMachine : private pc::Dos, private pc::TextScreen, private pc::KeySource {
  public:
    explicit KeyFileMachine(std::string keys);

    // Runs the program to the end of the keys: the picture it showed then.
    host::ShownPicture run_program();

  private:
    // pc::Dos
    pc::DeviceInfo device_information(pc::Handle) override { return {}; }
    std::optional<std::uint8_t> read_standard_input() override;
    bool break_checking() override { return break_checking_; }
    void set_break_checking(bool on) override { break_checking_ = on; }
    void write_console(std::uint8_t) override {}
    void flush_and_wait_for_key() override {}
    void exit_process(std::uint8_t status) override;
    // pc::TextScreen: nothing shows the text screen.
    void blank(pc::TextArea, int) override {}
    void move_cursor(pc::TextPosition) override {}
    void set_cursor_shape(pc::CursorShape) override {}
    // pc::KeySource: no keyboard; the keys are standard input.
    void pump_keys(pc::KeyboardService&) override {}

    std::string keys_;
    std::size_t keys_read_ = 0;
    bool break_checking_ = true;
    pc::VideoAdapter video_;
    pc::KeyboardService keyboard_;
    pc::Machine machine_;
    std::optional<host::ShownPicture> picture_;
};

}  // namespace icon
