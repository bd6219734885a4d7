/*
 * Prints lists of values under a level prefix when the debug switch is on. load copies the switch
 * from the configuration once, and the level functions test that copy before they call
 * customPrint.
 */
#include "qvlibrary/core/QVLogger.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVUtil.h"

namespace qv {

void customPrint(std::string_view prefix, const engine::ValueList& values) {
    engine::log::print("");
    // A nil ends the output: of 1, nil, 3 only the first value is printed.
    for (size_t i = 0; i < values.size() && !values[i].isNil(); ++i) {
        const std::string head = std::string(prefix) + ":" + std::to_string(i + 1) + ": ";
        if (!values[i].isTable()) {
            engine::log::print(head + textForm(values[i]));
            continue;
        }
        const auto lines = printTableLines(values[i]);
        for (size_t l = 0; l < lines.size(); ++l) engine::log::print(l == 0 ? head + lines[l] : lines[l]);
    }
}

namespace QVLogger {

namespace {
bool& debugSwitch() {
    // Stays off until load runs, so earlier messages are dropped.
    static bool on = false;
    return on;
}
}  // namespace

void load() {
    debugSwitch() = qvDebug();
    // The C standard wants setvbuf called before other operations on the stream, so load belongs
    // ahead of the first output.
    if (debugSwitch()) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool enabled() {
    return debugSwitch();
}

void info(const engine::ValueList& values) {
    if (enabled()) customPrint("INFO", values);
}

void warning(const engine::ValueList& values) {
    if (enabled()) customPrint("WARNING", values);
}

void error(const engine::ValueList& values) {
    if (enabled()) customPrint("ERROR", values);
}

void log(std::string_view level, const engine::ValueList& values) {
    if (!enabled()) return;
    // kLoggerDebug holds the same text as kLoggerInfo and so takes this branch.
    if (level == kLoggerInfo)
        customPrint("INFO", values);
    else if (level == kLoggerWarning)
        customPrint("WARNING", values);
    else if (level == kLoggerError)
        customPrint("ERROR", values);
    else if (level == kLoggerCritical)
        customPrint("CRITICAL", values);
}

}  // namespace QVLogger

}  // namespace qv
