/*
 * Passes each logged line through emit() to the installed sink or, when that is empty, to standard
 * error. Capture installs a sink of its own and restores the former one when it ends. Nested
 * captures must therefore end in the reverse order of their start.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace engine::log {

namespace {

Sink& currentSink() {
    static Sink sink;
    return sink;
}

void emit(Level level, std::string_view line) {
    std::string text(line);
    if (auto& sink = currentSink()) {
        sink(level, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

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
    // A moved-from std::function has no specified state, so the slot is assigned anew right away.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

Capture::Capture() {
    // The sink holds this object's address, so the object must stay in place while installed.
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
    // Both vectors grow together, so one index serves a line and its level.
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == Level::Warning) out.push_back(lines_[i]);
    return out;
}

bool Capture::contains(std::string_view text) const {
    return count(text) > 0;
}

size_t Capture::count(std::string_view text) const {
    size_t n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine::log
