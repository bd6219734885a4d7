#pragma once
// TempDir with paths as plain text, for tests that hand them straight to the engine's string APIs.

#include <string>

#include "tests/support/TempDir.h"

namespace testsupport {

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "plimmets-test") : dir_(prefix), path_(dir_.str()) {}

    bool ok() const { return static_cast<bool>(dir_); }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
    std::string path_;
};

}  // namespace testsupport
