/*
 * Gives store tests a temporary folder of their own and direct access to the files in it. SetUp
 * points the engine's paths there and then resets the runtime and shared stores; TearDown resets
 * the stores and paths before it removes the folder. The helpers text, json and put go past the
 * stores to the disk, so a test can prepare a file or check what was really written.
 */
#pragma once
// A fresh documents folder, configuration registry, runtime and shared stores for each test.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/storage/Paths.h"
#include "qvlibrary/core/QVConfigRegistry.h"
#include "qvlibrary/core/QVCredits.h"
#include "qvlibrary/core/QVSettingsFile.h"

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qvstores-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside the buffer, which is why tmpl must be a writable
        // string.
        root = ::mkdtemp(tmpl.data());
        // The folder is named but not created here; put creates it on demand.
        docs = root / "docs";
        engine::paths().setDocuments(docs.string());
        engine::Runtime::reset();
        qv::clearQVConfigs();
        qv::QVSettingsFile::resetShared();
        qv::QVCredits::resetShared();
    }
    void TearDown() override {
        qv::QVSettingsFile::resetShared();
        qv::QVCredits::resetShared();
        qv::clearQVConfigs();
        engine::paths().reset();
        // With an error code a failed removal does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::string file(const std::string& name) const { return (docs / name).string(); }
    std::optional<std::string> text(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        // A file that cannot be opened gives nullopt, which keeps it apart from an empty file.
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& name, const std::string& contents) {
        std::filesystem::create_directories(docs);
        std::ofstream(file(name), std::ios::binary) << contents;
    }
    // The file's decoded JSON, or nil when it is missing or broken.
    engine::Value json(const std::string& name) const {
        auto t = text(name);
        if (!t) return {};
        auto d = engine::json::decode(*t);
        return d.value ? *d.value : engine::Value();
    }
    // Starts the application again on the same documents folder.
    void restart() {
        // Paths, configurations and files stay, so only state held in memory is dropped.
        qv::QVSettingsFile::resetShared();
        qv::QVCredits::resetShared();
        engine::Runtime::reset();
    }

    std::filesystem::path root, docs;
};
