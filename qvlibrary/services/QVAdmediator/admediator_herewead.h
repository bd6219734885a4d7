#pragma once
// admediator_herewead: posts an XML parameter document to the Herewead ad server and builds a
// banner page from the image and click addresses of its XML answer. Settings ("herewead" of
// configQVAdNetworks): endpoint, siteURL (the site address requests carry) and userIdText (the
// text the user id is made from).

#include <memory>
#include <optional>
#include <string>

#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

// The player's name, when the application knows one: the player key of Herewead requests.
void setOurPlayerName(std::optional<std::string> name);

class HereweadAdapter : public AdAdapter {
  public:
    // Makes the player key, the user id and the session id.
    static std::shared_ptr<HereweadAdapter> create(AdAdapterContext context);

    // networkParams: channelId, zoneId (text or number), test.
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override;

    // The XML document of one request.
    std::string requestBody() const;
    const std::string& userId() const { return userId_; }
    const std::string& sessionId() const { return sessionId_; }

  private:
    explicit HereweadAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}
    void answer(const AdRequest& request, const std::string& body);

    std::string channel_, zone_, playerKey_, userId_, sessionId_;
    bool test_ = false;
};

}  // namespace qv
