#pragma once

#include <algorithm>
#include <chrono>

namespace host {

// Instants and durations are std::chrono::steady_clock's; only a timeout handed to poll and its
// kin is whole milliseconds, with -1 for none.

// `duration` as such a timeout.
constexpr int timeout_of(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

// The sooner of two timeouts in milliseconds, where -1 means none.
constexpr int sooner(int a, int b) {
    return a < 0 ? b : b < 0 ? a : std::min(a, b);
}

// The whole milliseconds from now until `deadline`, rounded up; 0 once it has passed.
inline int milliseconds_until(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

// Keeps presents at most one a display refresh.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration refresh_interval) : refresh_interval_(refresh_interval) {}

    // The milliseconds until a present is due, 0 when it is due now.
    int milliseconds_until_due() const {
        return milliseconds_until(last_present_ + refresh_interval_);
    }
    void note_present() { last_present_ = Clock::now(); }

  private:
    Clock::duration refresh_interval_;
    Clock::time_point last_present_{};
};

}  // namespace host
