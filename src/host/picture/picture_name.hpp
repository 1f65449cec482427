#pragma once

#include <ctime>
#include <string>

namespace host {

// The name a picture saved at `time` gets, in local time: pentrail-YYYYMMDD-HHMMSS.png.
std::string picture_name(std::time_t time);

}  // namespace host
