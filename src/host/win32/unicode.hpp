#pragma once

#include <string>
#include <string_view>

namespace host::win32 {

// Text between the program's UTF-8 and the UTF-16 of Windows' wide calls. A sequence that is not
// valid becomes U+FFFD.
std::wstring utf16_of(std::string_view utf8);
std::string utf8_of(std::wstring_view utf16);

}  // namespace host::win32
