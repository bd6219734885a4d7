#pragma once
// admediator_inmobi: posts a form to the InMobi ad server and builds a banner page from the image
// and ad addresses of its XML answer. Settings ("inmobi" of configQVAdNetworks): liveEndpoint,
// sandboxEndpoint and testSiteId.

#include <memory>
#include <string>

#include "engine/net/Http.h"
#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

class InmobiAdapter : public AdAdapter {
  public:
    static std::shared_ptr<InmobiAdapter> create(AdAdapterContext context);

    // networkParams: clientKey (the site id), test (the sandbox server and the test site id).
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override;

    // The request to the server, without its address.
    engine::net::Request request() const;

  private:
    explicit InmobiAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}

    std::string siteId_, sdkUserAgent_;
    bool test_ = false;
};

}  // namespace qv
