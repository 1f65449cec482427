#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "host/console/terminal.hpp"
#include "host/console/terminal_keys.hpp"
#include "host/signals.hpp"
#include "pc/keyboard_service.hpp"

namespace host {

// The machine's keyboard: the keys typed into the controlling terminal, decoded into keystrokes.
// When no key is waiting it sleeps until one comes, so an idle program costs nothing.
class Input : public pc::KeySource {
  public:
    Input(Terminal& terminal, const EndSignals& signals);

    void pump_keys(pc::KeyboardService& keyboard) override;

  private:
    void read_terminal();
    void decode_into(pc::KeyboardService& keyboard);
    // Sleeps until the terminal or a signal has something; false when an ESC timed out first.
    bool wait_for_input() const;
    void stop_if_asked() const;

    Terminal& terminal_;
    const EndSignals& signals_;
    TerminalKeyDecoder decoder_;
    // Bytes read from the terminal but not yet decoded, kept while the type-ahead buffer is full.
    std::array<std::uint8_t, 256> bytes_{};
    std::size_t first_byte_ = 0;
    std::size_t byte_count_ = 0;
};

}  // namespace host
