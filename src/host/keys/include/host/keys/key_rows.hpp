#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "host/keys/pc_keyboard.hpp"

namespace host {

// A key of the typing block by a device's code for its position: without Ctrl and Alt its
// character comes from the user's layout.
template <typename Code>
struct TypingKeyRow {
    Code code;
    bios::TypingKey pc_key;
};

// A key whose keystrokes the BIOS fixes for every modifier state, by a device's code.
template <typename Code>
struct FixedKeyRow {
    Code code;
    const bios::KeyForms* pc_key;
};

template <typename Row, std::size_t size, typename Code>
constexpr const Row* find_row(const Row (&rows)[size], Code code) {
    const Row* row = std::find_if(std::begin(rows), std::end(rows),
                                  [code](const Row& candidate) { return candidate.code == code; });
    return row == std::end(rows) ? nullptr : row;
}

// Whether no two rows of a device's tables of typing and fixed keys have the same code, as
// `pc_key_in` finds a row by its code.
template <typename Code, std::size_t typing_size, std::size_t fixed_size>
constexpr bool has_no_two_codes_alike(const TypingKeyRow<Code> (&typing_keys)[typing_size],
                                      const FixedKeyRow<Code> (&fixed_keys)[fixed_size]) {
    const auto rows_with = [&](Code code) {
        return std::count_if(std::begin(typing_keys), std::end(typing_keys),
                             [code](const auto& row) { return row.code == code; }) +
               std::count_if(std::begin(fixed_keys), std::end(fixed_keys),
                             [code](const auto& row) { return row.code == code; });
    };
    return std::all_of(std::begin(typing_keys), std::end(typing_keys),
                       [&](const auto& row) { return rows_with(row.code) == 1; }) &&
           std::all_of(std::begin(fixed_keys), std::end(fixed_keys),
                       [&](const auto& row) { return rows_with(row.code) == 1; });
}

// The PC key that a device's `code` names in its tables of typing and fixed keys; `is_alt` when
// the code is one of the device's Alt keys.
template <typename Code, std::size_t typing_size, std::size_t fixed_size>
constexpr PcKey pc_key_in(Code code, const TypingKeyRow<Code> (&typing_keys)[typing_size],
                          const FixedKeyRow<Code> (&fixed_keys)[fixed_size], bool is_alt) {
    if (const TypingKeyRow<Code>* row = find_row(typing_keys, code)) {
        return {.typing = &row->pc_key};
    }
    if (const FixedKeyRow<Code>* row = find_row(fixed_keys, code)) {
        return {.fixed = row->pc_key};
    }
    return {.is_alt = is_alt};
}

}  // namespace host
