#include "app/program.hpp"

#include <array>
#include <optional>
#include <span>

#include "app/error_report.hpp"
#include "screen/runtime_error.hpp"
#include "text/text_string.hpp"

namespace app {
namespace {

constexpr std::string_view line_break = "\r\n";
constexpr std::string_view prompt = "Hit any key to return to system";

// The busy pause before the wait for a key: 200 passes of a 1000-step countdown. It is work, not
// a time: on a fast processor it is over at once, and keys typed during it are flushed by the
// wait that follows.
void pause() {
    for (int pass = 0; pass < 200; ++pass) {
        volatile int countdown = 1000;
        while (countdown > 0) {
            countdown = countdown - 1;
        }
    }
}

// Whether no two keys of the table are alike: a pass finds a key by its character alone.
constexpr bool has_no_two_keys_alike(std::span<const ProgramKey> keys) {
    std::array<bool, 256> is_taken{};
    for (const ProgramKey& row : keys) {
        const auto character = static_cast<unsigned char>(row.key);
        if (is_taken[character]) {
            return false;
        }
        is_taken[character] = true;
    }
    return true;
}
static_assert(has_no_two_keys_alike(program_keys), "two keys of program_keys are alike");

// What each key of one character does: the row of the key table (program_keys) that the key
// equals once upper-cased, if any; at most one, as no two keys of the table are alike. The upper
// case of a key depends on its character alone, so each character's row is found once, by
// comparing its upper case with every row in turn, and a key's row is then one load away from
// the character polled.
const std::array<std::optional<ProgramKey>, 256> rows_by_character = [] {
    std::array<std::optional<ProgramKey>, 256> rows{};
    for (std::size_t character = 0; character < rows.size(); ++character) {
        const text::TextString key =
            keyboard::to_upper(text::TextString{static_cast<std::uint8_t>(character)});
        for (const ProgramKey& row : program_keys) {
            if (key == text::TextString{static_cast<std::uint8_t>(row.key)}) {
                rows[character] = row;
            }
        }
    }
    return rows;
}();

// The row that `key` equals once upper-cased. Upper-casing keeps a string's length, so a key of
// another length than one character equals no row of the table.
const ProgramKey* row_of(const text::TextString& key) {
    if (key.length() != 1) {
        return nullptr;
    }
    const std::optional<ProgramKey>& row = rows_by_character[key[0]];
    return row ? &*row : nullptr;
}

}  // namespace

Program::Program(pc::Machine& machine)
    : machine_(machine),
      screen_(machine.video),
      keyboard_(machine.keyboard, machine.dos),
      saved_break_checking_(machine.dos.break_checking()) {
    machine_.dos.set_break_checking(false);
}

void Program::run() {
    try {
        start_up();
        main_loop();
    } catch (const screen::RuntimeError& error) {
        raise_error(error.code, error.caller);
    } catch (const keyboard::InputEnded&) {
        end_program();
    } catch (const pc::EndRequested&) {
        end_program();
    }
}

void Program::start_up() {
    screen_.clear_screen();
    const screen::Argument graphics_mode[] = {1};
    screen_.set_screen_mode(graphics_mode, graphics_mode_call);
    sentinel_a_ = 0;
    sentinel_b_ = 1;
}

void Program::main_loop() {
    while (sentinel_b_ != sentinel_a_) {
        pass();
    }
    end_program();
}

void Program::pass() {
    if (const ProgramKey* row = row_of(keyboard_.poll_key())) {
        run_key(*row);
    }
}

void Program::run_key(const ProgramKey& row) {
    switch (row.action) {
        case Action::clear:
            return screen_.clear_screen();
        case Action::move:
            return pen_keys_.move(screen_, row.direction);
        case Action::quit:
            screen_.clear_screen();
            end_program();
        case Action::colour: {
            const screen::Argument background[] = {row.colour};
            return screen_.set_colour(background);
        }
    }
}

void Program::end_program() {
    pending_error_ = 0;
    run_exit_steps();
}

void Program::raise_error(std::uint16_t code, screen::CallSite caller) {
    pending_error_ = code;
    write(error_report(code, caller));
    run_exit_steps();
}

void Program::run_exit_steps() {
    if (pending_error_ != 0 && !keyboard_.input_redirected() && !keyboard_.output_redirected()) {
        prompt_for_key();
    }
    if (screen_.is_used()) {
        screen_.restore_start_screen();
    }
    machine_.dos.set_break_checking(saved_break_checking_);
    machine_.dos.end_process(0);
}

void Program::prompt_for_key() {
    write(line_break);
    write(prompt);
    pause();
    machine_.dos.flush_and_wait_for_key();
    write(line_break);
}

void Program::write(std::string_view text) {
    for (const char c : text) {
        machine_.dos.write_console(static_cast<std::uint8_t>(c));
    }
}

}  // namespace app
