#pragma once
// While it lives, what is allocated is not reported as a leak: for system libraries (X11, D-Bus)
// that keep a few bytes for the life of the process. Without the leak sanitizer it does nothing.

#if defined(__SANITIZE_ADDRESS__)
#define PLIMMETS_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIMMETS_LSAN 1
#endif
#endif
#ifdef PLIMMETS_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace testsupport {

class IgnoreLeaks {
  public:
#ifdef PLIMMETS_LSAN
    IgnoreLeaks() {
        __lsan_disable();
    }
    ~IgnoreLeaks() {
        __lsan_enable();
    }
#endif
    IgnoreLeaks(const IgnoreLeaks&) = delete;
    IgnoreLeaks& operator=(const IgnoreLeaks&) = delete;
};

}  // namespace testsupport
