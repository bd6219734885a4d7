#pragma once
// QVLogger: numbered, prefixed debug output, printed only when the library's debug switch (the
// field `debug` of "configQV") was set when the logger loaded; otherwise its operations do
// nothing. customPrint, which it prints with, always prints.
//
//   QVLogger::info({"loaded", levels, 64});  // "", "INFO:1: loaded", "INFO:2: table: 0x... {", ...

#include <string_view>

#include "engine/core/Value.h"

namespace qv {

inline constexpr const char* kLoggerInfo = "LoggerInfo";
inline constexpr const char* kLoggerWarning = "LoggerWarning";
inline constexpr const char* kLoggerError = "LoggerError";
inline constexpr const char* kLoggerCritical = "LoggerCritical";
inline constexpr const char* kLoggerDebug = "LoggerInfo";  // debug messages are logged as information

// Prints an empty line, then each value up to the first nil on a line of its own after
// "<prefix>:<position>: ", a table through the debug printer (its first line continues the
// numbered one).
void customPrint(std::string_view prefix, const engine::ValueList& values);

namespace QVLogger {

// Reads the debug switch; with it set, standard output becomes unbuffered.
void load();
bool enabled();

void info(const engine::ValueList& values);     // "INFO"
void warning(const engine::ValueList& values);  // "WARNING"
void error(const engine::ValueList& values);    // "ERROR"
// By level: info (and debug) "INFO", warning "WARNING", error "ERROR", critical "CRITICAL";
// another level prints nothing.
void log(std::string_view level, const engine::ValueList& values);

}  // namespace QVLogger

}  // namespace qv
