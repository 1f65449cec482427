#pragma once

#include <span>
#include <string>
#include <variant>

#include "host/options/display_kind.hpp"
#include "host/options/key_source.hpp"

namespace host {

// Text to print instead of running: the usage or the version on standard output with status 0,
// or a mistake in the command line and the usage on standard error with status 2.
struct Message {
    std::string text;
    int exit_status;
};

// Prints `message` where it belongs: help and the version on standard output, a mistake on
// standard error. Returns its exit status.
int print(const Message& message);

// What a run is asked to use.
struct Choices {
    DisplayKind display = DisplayKind::automatic;
    KeySource keys = KeySource::automatic;
};

// What the command line `arguments` (without the program's name) and the value of the variable
// PENTRAIL_DISPLAY (null when it is not set) ask for: a run with its choices, or a message.
// The option --display=KIND (or --display KIND) wins over the variable; --keys=SOURCE (or
// --keys SOURCE) says where the keys come from.
std::variant<Choices, Message> read_command_line(std::span<const char* const> arguments,
                                                 const char* display_variable);

// What a program's main reads first: the choices that its command line (`argc` and `argv` as
// main has them) and the variable PENTRAIL_DISPLAY ask for; or, when they ask for a message
// instead, the exit status after printing it.
std::variant<Choices, int> read_choices(int argc, const char* const* argv);

}  // namespace host
