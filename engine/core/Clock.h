#pragma once
// Clocks. The millisecond clock runs from the start of the application: real in a window,
// virtual in headless runs and tests, where only advance() moves it. The wall clock gives whole
// seconds since the epoch and can be fixed or moved by tests.

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
  public:
    virtual ~Clock() = default;
    virtual double nowMs() const = 0;  // milliseconds since the application started
};

class RealClock : public Clock {
  public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double nowMs() const override {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock : public Clock {
  public:
    double nowMs() const override { return now_; }
    void advance(double ms) { now_ += ms; }
    void set(double ms) { now_ = ms; }

  private:
    double now_ = 0;
};

class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual int64_t nowSeconds() const = 0;
};

class SystemWallClock : public WallClock {
  public:
    int64_t nowSeconds() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

class FixedWallClock : public WallClock {
  public:
    explicit FixedWallClock(int64_t seconds = 1'800'000'000) : now_(seconds) {}
    int64_t nowSeconds() const override { return now_; }
    void set(int64_t seconds) { now_ = seconds; }
    void advance(int64_t seconds) { now_ += seconds; }

  private:
    int64_t now_;
};

// The wall clock the library reads; the system's unless a test or a run installs another.
WallClock& wallClock();
void setWallClock(WallClock* clock);  // nullptr restores the system clock

}  // namespace engine
