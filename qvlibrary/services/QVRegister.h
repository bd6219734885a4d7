#pragma once
// QVRegister: reports the installation once to the maker's registration address (a GET to
// "configQVRegister"'s `android` address on Android, its `iOS` address elsewhere) and remembers
// that it did under "kQVRegistered", saved at once. Only a 2xx answer counts; any failure (an
// error status, no connection, no answer in time) is printed and tried again at a later start,
// never in a loop within a run.

namespace qv::QVRegister {

inline constexpr const char* kConfigName = "configQVRegister";
inline constexpr const char* kRegisteredKey = "kQVRegistered";

struct Params {
    double timeoutMs = 10000;  // how long the server has to answer
};
void setParams(Params params);

// Sends the registration unless it succeeded before or is on its way. Fails "ERROR : QVRegister :
// getRegisterURL - configQVRegister not found!" without configuration. (`register` itself is a
// C++ keyword.)
void register_();
// A registration is on its way.
bool pending();
// Drops a registration on its way and the parameters (tests).
void reset();

}  // namespace qv::QVRegister
