#pragma once
// Loopback fakes of the ad networks, in the fake services server: each network's route, a check
// of the exact request its adapter must send (method, path, headers, body, written here from the
// networks' protocols, not from the adapters), and its answers: a banner, no ad, garbage, an error
// status or one that comes too late. A request that fails its check is answered 400 with the
// problem, and the problem is kept (FakeServices::problems()).

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "tests/support/FakeServices.h"

namespace testsupport {

enum class AdNetwork { Admob, Herewead, Inmobi, InmobiSandbox, Inneractive, Tapit };

// "admob", "herewead", "inmobi", "inmobiSandbox", "inneractive", "tapit".
const char* adNetworkName(AdNetwork network);
// The method and path its requests go to on the fake.
std::string adNetworkMethod(AdNetwork network);
std::string adNetworkPath(AdNetwork network);

// What the check needs to know beyond the protocol.
struct AdRequestExpectations {
    bool android = false;  // the platform's user agents and platform values
};
// Empty when the request is exactly what the network expects, else what is wrong.
std::string checkAdRequest(AdNetwork network, const RecordedRequest& request,
                           const AdRequestExpectations& expectations = {});
// The check of a network by its name, for the fake_services program's "check" field; empty for an
// unknown name.
RequestCheck namedAdRequestCheck(const std::string& name);

enum class AdAnswer { Banner, NoAd, Garbage, ErrorStatus, TooLate };
// The network's answer of that kind. A banner's image is imageUrl and its click address clickUrl.
FakeReply adReply(AdNetwork network, AdAnswer answer, const std::string& imageUrl = "https://img.test/ad.png",
                  const std::string& clickUrl = "https://click.test/go");
inline constexpr double kTooLateMs = 700;  // how long a TooLate answer waits

// Serves the network on the fake with that reply and checks every request to it.
void serveAdNetwork(FakeServices& fake, AdNetwork network, FakeReply reply,
                    const AdRequestExpectations& expectations = {});

// configQVAdNetworks pointing every network at the fake whose address is base ("http://127.0.0.1:N").
engine::Table fakeAdNetworkSettings(const std::string& base);

// The user agents the adapters must send (the mediator's).
const char* expectedUserAgent(bool android);

}  // namespace testsupport
