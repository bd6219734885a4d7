#pragma once
// admediator_houseads: the application's own banners, from the mediation configuration, served
// without any request: each answer comes at once, the next banner in turn, starting at one drawn
// by weight.

#include <memory>
#include <string>
#include <vector>

#include "qvlibrary/services/QVAdmediator/AdAdapter.h"

namespace qv {

class HouseAdsAdapter : public AdAdapter {
  public:
    struct Banner {
        std::string image;   // address of the banner image
        std::string target;  // address a tap opens
        double weight = 0;
    };

    static std::shared_ptr<HouseAdsAdapter> create(AdAdapterContext context);

    // networkParams: a list of {image, target, weight}. Banners without an http or https image
    // and target are left out (one WARNING each).
    void init(const engine::Value& networkParams) override;
    void requestAd(const AdRequest& request) override;

    const std::vector<Banner>& banners() const { return banners_; }
    size_t nextBanner() const { return next_; }

  private:
    explicit HouseAdsAdapter(AdAdapterContext context) : AdAdapter(std::move(context)) {}

    std::vector<Banner> banners_;
    size_t next_ = 0;
};

}  // namespace qv
