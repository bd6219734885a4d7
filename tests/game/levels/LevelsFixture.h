#pragma once
// A fresh world for each test: its own documents folder, a new settings store over it, a fresh
// runtime on the virtual clock, and no library configuration but an empty settings default.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVSettingsFile.h"
#include "qvlibrary/core/QVTimer.h"

namespace levels_test {

class Fixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "plimmets-levels-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        documents_ = pattern;
        engine::paths().setDocuments(documents_.string());
        engine::Runtime::reset();
        qv::clearQVConfigs();
        qv::setQVConfig(qv::QVSettingsFile::kConfigName, engine::Table());
        qv::QVSettingsFile::resetShared();
    }

    void TearDown() override {
        qv::QVTimer::cancelAll();
        qv::QVSettingsFile::resetShared();
        qv::clearQVConfigs();
        engine::paths().setDocuments("");
        std::error_code ignored;
        std::filesystem::remove_all(documents_, ignored);
    }

    // Saves the store and drops it, so the next use reads the file again as a new run would.
    void restartStore() {
        ASSERT_TRUE(qv::QVSettings().save());
        qv::QVSettingsFile::resetShared();
    }

    qv::QVSettingsFile& settings() { return qv::QVSettings(); }
    const std::filesystem::path& documents() const { return documents_; }

  private:
    std::filesystem::path documents_;
};

}  // namespace levels_test
