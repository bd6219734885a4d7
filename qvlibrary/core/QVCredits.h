#pragma once
// The credits store: named numeric counters (such as the game's jokers) in "QVCreditsFile.json" in
// the documents folder. Every change writes the file at once; the shared store also saves when the
// application is suspended or exits. Counters have no floor and no ceiling.
//
// The shared store, QVCredits::shared(), is created at its first use: it fills the counters the
// file lacks from the configuration table "configQVCredits" and saves.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Value.h"
#include "qvlibrary/core/QVSettingsFile.h"

namespace qv {

class QVCredits {
  public:
    static constexpr const char* kFileName = "QVCreditsFile.json";
    static constexpr const char* kConfigName = "configQVCredits";

    // A store on its own file; it neither runs init nor saves on the lifecycle until asked.
    explicit QVCredits(std::string fileName = kFileName) : file_("QVCredits", std::move(fileName)) {}
    QVCredits(const QVCredits&) = delete;
    QVCredits& operator=(const QVCredits&) = delete;

    // The counter's value (as stored), or nil when it was never set.
    engine::Value getCredits(std::string_view name);
    // Stores the value and writes the file; false (with a warning) when the file was not written.
    bool setCredits(std::string_view name, engine::Value value);
    // Adds (subtracts) amount to the counter, which must hold a number or a text that reads as one
    // (else the assertion fails and nothing changes); stores, writes the file, returns the new value.
    double addCredits(std::string_view name, double amount = 1);
    double removeCredits(std::string_view name, double amount = 1);
    // Fills the counters the store lacks from "configQVCredits" and saves; without that table,
    // warns and saves nothing.
    void init() { file_.init(kConfigName); }
    bool save() { return file_.save(); }
    void installLifecycleSave() { file_.saveOnLifecycle(); }
    bool savesOnLifecycle() const { return file_.savesOnLifecycle(); }

    static QVCredits& shared();
    static void resetShared();

    // The number a stored counter stands for: a number, or a text that reads wholly as a finite
    // number (blanks around it allowed).
    static std::optional<double> numberOf(const engine::Value& value);

  private:
    double change(std::string_view name, double delta, const char* operation);
    detail::StoreFile file_;
};

}  // namespace qv
