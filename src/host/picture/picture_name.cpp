#include "host/picture/picture_name.hpp"

#include <array>

namespace host {
namespace {

// The local time of `time`, with the C library's reentrant call for it.
std::tm local_time(std::time_t time) {
    std::tm local{};
#ifdef _WIN32
    ::localtime_s(&local, &time);
#else
    ::localtime_r(&time, &local);
#endif
    return local;
}

}  // namespace

std::string picture_name(std::time_t time) {
    const std::tm local = local_time(time);
    std::array<char, 32> name{};
    std::strftime(name.data(), name.size(), "pentrail-%Y%m%d-%H%M%S.png", &local);
    return name.data();
}

std::string numbered(const std::string& name, int number) {
    if (number == 1) {
        return name;
    }
    const std::size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(number) + name.substr(dot);
}

}  // namespace host
