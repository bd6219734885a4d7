#pragma once
// One log sink for every diagnostic line. By default lines go to standard error; tests install a
// capture to check the exact WARNING lines a component prints.
//
// WARNING and ERROR lines often carry values from outside (addresses, host names, answers, file
// names), so they are kept to one readable line: a control character is written as an escape, a
// run of more than kLongestRun characters without a blank keeps its first kRunKept and says how
// long it was, and a line keeps at most kLongestLine characters.

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

inline constexpr size_t kLongestRun = 200;
inline constexpr size_t kRunKept = 120;
inline constexpr size_t kLongestLine = 1000;

// The line as a WARNING or ERROR line shows it (see above).
std::string bounded(std::string_view line);

using Sink = std::function<void(Level, const std::string&)>;

// Prints one line through the current sink.
void print(std::string_view line);
void warning(std::string_view line);  // a recoverable problem: the line itself starts "WARNING : "
// The form every component warns in: "WARNING : <component> : <operation> - <what>".
void warning(std::string_view component, std::string_view operation, std::string_view what);
void error(std::string_view line);

// Says each cause once: the first warning given for a cause is printed, later ones are not. The
// owner decides what a cause is (a failing file, a kind of failure) and how long "once" lasts (a
// component's state lives for one run).
class OnceWarnings {
  public:
    // True when it printed the line.
    bool warning(std::string_view cause, std::string_view component, std::string_view operation,
                 std::string_view what);
    void forget() { said_.clear(); }

  private:
    std::set<std::string, std::less<>> said_;
};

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
