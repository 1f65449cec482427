#pragma once

#include <algorithm>
#include <chrono>

namespace host {

// The sooner of two timeouts in milliseconds, where -1 means none.
constexpr int sooner(int a, int b) {
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// Keeps presents at most one a display refresh.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration refresh_interval) : refresh_interval_(refresh_interval) {}

    // The milliseconds until a present is due, 0 when it is due now.
    int milliseconds_until_due() const {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            last_present_ + refresh_interval_ - Clock::now());
        return static_cast<int>(std::max<long>(0, left.count()));
    }
    void note_present() { last_present_ = Clock::now(); }

  private:
    Clock::duration refresh_interval_;
    Clock::time_point last_present_{};
};

}  // namespace host
