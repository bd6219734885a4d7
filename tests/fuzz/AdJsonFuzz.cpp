// Fuzz target for TapIt's JSON answers and the pages made from them: any bytes must be read or
// refused cleanly.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "qvlibrary/services/QVAdmediator/AdAnswers.h"
#include "qvlibrary/services/QVAdmediator/AdPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    qv::ads::TapitAnswer answer = qv::ads::readTapitAnswer(body);
    if (answer.error) return 0;
    std::string page = qv::ads::insertAdStyle(qv::ads::tapitPage("<meta/>", answer.html), 320, 50);
    // Links keep to the page: no target of the ad's survives.
    if (page.find("target=") != std::string::npos) std::abort();
    return 0;
}
