/*
 * Keeps named counters in a file-backed table and saves after each store. Adding and removing both
 * run through change, which reads the counter, requires a number, then stores the sum through
 * setCredits. The shared instance adds a first-use setup on top: fill in defaults, then hook into
 * the lifecycle.
 */
#include "qvlibrary/core/QVCredits.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/Error.h"

namespace qv {

namespace {
std::unique_ptr<QVCredits>& sharedCredits() {
    static std::unique_ptr<QVCredits> store;
    return store;
}
}  // namespace

// The whole text must be used up: " 12 " gives 12, while "12 left" stops at the "l" and gives
// nothing. strtod also accepts "inf" and "nan", which the finite check turns away.
std::optional<double> QVCredits::numberOf(const engine::Value& value) {
    if (value.isNumber()) return value.asNumber();
    if (!value.isText()) return std::nullopt;
    const std::string& text = value.asText();
    const char* begin = text.c_str();
    char* end = nullptr;
    double d = std::strtod(begin, &end);
    if (end == begin) return std::nullopt;
    while (*end && std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' || !std::isfinite(d)) return std::nullopt;
    return d;
}

engine::Value QVCredits::getCredits(std::string_view name) {
    return file_.table().get(name);
}

bool QVCredits::setCredits(std::string_view name, engine::Value value) {
    file_.table().set(name, std::move(value));
    return file_.save();
}

double QVCredits::change(std::string_view name, double delta, const char* operation) {
    auto current = numberOf(getCredits(name));
    // Stands before the value is read, since an empty optional must not be dereferenced.
    engine::qvAssert(current.has_value(),
                     std::string("ERROR : QVCredits : ") + operation + " - credits currentValue not found");
    double next = *current + delta;
    setCredits(name, next);
    return next;
}

double QVCredits::addCredits(std::string_view name, double amount) {
    return change(name, amount, "addCredits");
}

double QVCredits::removeCredits(std::string_view name, double amount) {
    return change(name, -amount, "removeCredits");
}

QVCredits& QVCredits::shared() {
    auto& store = sharedCredits();
    if (!store) {
        store = std::make_unique<QVCredits>();
        store->init();
        store->installLifecycleSave();
    }
    return *store;
}

void QVCredits::resetShared() {
    // Destroys the store, so a reference obtained from shared() earlier must not be used
    // afterwards; the next shared() builds a new one.
    sharedCredits().reset();
}

}  // namespace qv
