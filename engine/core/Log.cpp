/*
 * Formats diagnostic lines and hands them to one process-wide sink, or to standard error when that
 * sink is empty. The public functions all end in emit, which passes Info lines through unchanged
 * and shortens and escapes the other levels with bounded. Capture swaps the sink for one that
 * records lines, and puts the old one back when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine::log {

namespace {

// A function-local static is built on first use, so logging also works during the start-up of
// other static objects.
Sink& currentSink() {
    static Sink sink;
    return sink;
}

// The length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
size_t sequenceLength(unsigned char c) {
    if (c >= 0xF0 && c < 0xF8) return 4;
    if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
    if (c >= 0xC0) return 2;
    return 1;
}

// Where a cut near `at` may fall without splitting a UTF-8 sequence.
size_t cutPoint(std::string_view text, size_t at) {
    // Steps over whole sequences and returns the last boundary not beyond `at`: for "aé" and 2 it
    // returns 1, since é takes bytes 1 and 2.
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i + sequenceLength(static_cast<unsigned char>(text[i]));
        if (next > at) break;
        i = next;
    }
    return i;
}

void appendEscaped(std::string& out, unsigned char c) {
    static const char* hex = "0123456789abcdef";
    switch (c) {
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
    }
}

void emit(Level level, std::string_view line) {
    std::string text = level == Level::Info ? std::string(line) : bounded(line);
    if (auto& sink = currentSink()) {
        sink(level, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

std::string bounded(std::string_view line) {
    std::string out;
    out.reserve(std::min(line.size(), kLongestLine + 40));
    size_t i = 0;
    // The limit is checked before each piece, so the last run can overshoot: 950 bytes plus a run
    // of 180 gives 1130, cut back below.
    while (i < line.size() && out.size() < kLongestLine) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x20 || c == 0x7f) {
            appendEscaped(out, c);
            ++i;
            continue;
        }
        if (c == ' ') {
            out += ' ';
            ++i;
            continue;
        }
        // A run without blanks or control characters: an address, a name, a token.
        size_t end = i;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > 0x20 &&
               static_cast<unsigned char>(line[end]) != 0x7f)
            ++end;
        std::string_view run = line.substr(i, end - i);
        // Sizes are in bytes. A run of 300 keeps about 120 and gains "...[300 characters]"; one of
        // 150 stays whole.
        if (run.size() > kLongestRun)
            out.append(run.substr(0, cutPoint(run, kRunKept)))
                .append("...[")
                .append(std::to_string(run.size()))
                .append(" characters]");
        else
            out.append(run);
        i = end;
    }
    // A line that ends at exactly kLongestLine gets no note. The note itself comes on top of the
    // limit.
    if (out.size() > kLongestLine || i < line.size()) {
        out.resize(cutPoint(out, kLongestLine));
        out.append("...[").append(std::to_string(line.size())).append(" characters in all]");
    }
    return out;
}

bool OnceWarnings::warning(std::string_view cause, std::string_view component, std::string_view operation,
                           std::string_view what) {
    if (!said_.emplace(cause).second) return false;
    // The qualifier is needed: inside the class, plain `warning` finds this member.
    log::warning(component, operation, what);
    return true;
}

void print(std::string_view line) {
    emit(Level::Info, line);
}
void warning(std::string_view line) {
    emit(Level::Warning, line);
}
void warning(std::string_view component, std::string_view operation, std::string_view what) {
    std::string line = "WARNING : ";
    line.append(component).append(" : ").append(operation).append(" - ").append(what);
    emit(Level::Warning, line);
}
void error(std::string_view line) {
    emit(Level::Error, line);
}

Sink setSink(Sink sink) {
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

Capture::Capture() {
    // The sink holds `this`, so the object must stay where it is. Nested captures must end in
    // reverse order, or a sink pointing to a dead capture is restored.
    previous_ = setSink([this](Level level, const std::string& line) {
        lines_.push_back(line);
        levels_.push_back(level);
    });
}

Capture::~Capture() {
    setSink(std::move(previous_));
}

std::vector<std::string> Capture::warnings() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == Level::Warning) out.push_back(lines_[i]);
    return out;
}

bool Capture::contains(std::string_view text) const {
    return count(text) > 0;
}

// Counts lines, not occurrences, and sees warnings after bounded has changed them.
size_t Capture::count(std::string_view text) const {
    size_t n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine::log
