#pragma once
// admediator_inneractive: asks the inneractive server with a query and reads its XML answer; the
// one adapter that also serves full-screen ads. The client id each answer gives goes with the
// next request. Settings ("inneractive" of configQVAdNetworks): endpoint.

#include <memory>
#include <string>

#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

class InneractiveAdapter : public AdAdapter {
  public:
    static std::shared_ptr<InneractiveAdapter> create(AdAdapterContext context);

    // networkParams: clientKey (the application id sent as `aid`).
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override { ask(request, false); }
    bool offersFullAds() const override { return true; }
    void requestFullAd(const AdRequest& request) override { ask(request, true); }

    // The query of a request ("aid=...&v=...&...&t=..."), full or banner.
    std::string query(bool full) const;
    const std::string& clientId() const { return clientId_; }

  private:
    explicit InneractiveAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}
    void ask(const AdRequest& request, bool full);

    std::string applicationId_, po_;
    std::string clientId_ = "0";
};

}  // namespace qv
