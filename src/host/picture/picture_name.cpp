#include "host/picture/picture_name.hpp"

#include <array>

namespace host {

std::string picture_name(std::time_t time) {
    std::tm local{};
    ::localtime_r(&time, &local);
    std::array<char, 32> name{};
    std::strftime(name.data(), name.size(), "pentrail-%Y%m%d-%H%M%S.png", &local);
    return name.data();
}

}  // namespace host
