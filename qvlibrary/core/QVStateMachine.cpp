#include "qvlibrary/core/QVStateMachine.h"

#include <string>

#include "engine/core/Error.h"

namespace qv::detail {

void failNilState() {
    throw engine::QVError("ERROR : QVUtil :  loadMachineState - Attempt to transition to nil state.");
}

// Naming a state the description lacks would leave the owner without actions or transitions.
void failUnknownState(std::string_view name) {
    throw engine::QVError("ERROR : QVUtil :  loadMachineState - Attempt to transition to unknown state " +
                          std::string(name) + ".");
}

}  // namespace qv::detail
