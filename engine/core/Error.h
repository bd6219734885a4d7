#pragma once
// QVError: a misuse of an interface (a programming error). It carries the exact message of the
// failed check, such as "ERROR : QVCredits : addCredits - credits currentValue not found".

#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class QVError : public std::runtime_error {
  public:
    explicit QVError(const std::string& message) : std::runtime_error(message) {}
};

// Fails with QVError when the condition does not hold.
inline void qvAssert(bool condition, const std::string& message) {
    if (!condition) throw QVError(message);
}

// The same with the message made only when the check fails, for checks on hot paths.
template <typename MakeMessage>
requires std::is_invocable_r_v<std::string, MakeMessage>
inline void qvAssert(bool condition, MakeMessage&& makeMessage) {
    if (!condition) throw QVError(makeMessage());
}

}  // namespace engine
