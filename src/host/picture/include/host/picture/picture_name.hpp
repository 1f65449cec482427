#pragma once

#include <ctime>
#include <string>

namespace host {

// The name a picture saved at `time` gets, in local time: pentrail-YYYYMMDD-HHMMSS.png.
std::string picture_name(std::time_t time);

// The name of the `number`th try to save under `name`, which is taken: `name` itself for the
// first, then with -2, -3, ... put before its extension.
std::string numbered(const std::string& name, int number);

}  // namespace host
