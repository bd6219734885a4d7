#pragma once
// One log sink for every diagnostic line. By default lines go to standard error; tests install a
// capture to check the exact WARNING lines a component prints.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

using Sink = std::function<void(Level, const std::string&)>;

// Prints one line through the current sink.
void print(std::string_view line);
void warning(std::string_view line);  // a recoverable problem: the line itself starts "WARNING : "
// The form every component warns in: "WARNING : <component> : <operation> - <what>".
void warning(std::string_view component, std::string_view operation, std::string_view what);
void error(std::string_view line);

// Replaces the sink; returns the previous one. An empty sink restores standard error.
Sink setSink(Sink sink);

// Captures every line while it lives, then restores the previous sink.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string> warnings() const;   // lines logged at warning level
    bool contains(std::string_view text) const;  // some line contains text
    size_t count(std::string_view text) const;   // lines that contain text
    void clear() { lines_.clear(), levels_.clear(); }

  private:
    std::vector<std::string> lines_;
    std::vector<Level> levels_;
    Sink previous_;
};

}  // namespace engine::log
