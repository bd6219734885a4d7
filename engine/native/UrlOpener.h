#pragma once
// Opening an address outside the game: the system's browser for http and https, the mail program
// for mailto. Nothing else leaves the game: file:, javascript:, data: and every other scheme are
// refused with one WARNING line, whatever implementation is installed.
//
// The desktop opens with SDL_OpenURL; headless runs and tests record what they were asked to open.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::native {

// Whether the address may be opened outside the game: "http://" or "https://" followed by a
// host, or "mailto:" followed by an address; the scheme in any case; no spaces or control
// characters anywhere.
bool isOpenableAddress(std::string_view url);

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // Opens the address; false when it is refused or the system could not open it.
    bool openURL(const std::string& url);

  protected:
    // Opens an address that passed the check.
    virtual bool open(const std::string& url) = 0;
};

// SDL_OpenURL: the desktop's browser or mail program.
std::unique_ptr<UrlOpener> createSystemUrlOpener();

// Records the addresses instead of opening them; with `announce`, also prints one line per
// address (without its query, which may carry tokens), so scripted runs show what happened.
class RecordingUrlOpener : public UrlOpener {
  public:
    explicit RecordingUrlOpener(bool announce = false) : announce_(announce) {}
    const std::vector<std::string>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

  protected:
    bool open(const std::string& url) override;

  private:
    bool announce_;
    std::vector<std::string> opened_;
};

// The process's opener: a silent recording one until another is installed. setUrlOpener returns
// the one it replaces; nullptr puts a fresh recording one back.
UrlOpener& urlOpener();
std::unique_ptr<UrlOpener> setUrlOpener(std::unique_ptr<UrlOpener> opener);

// Shorthand: urlOpener().openURL(url).
inline bool openURL(const std::string& url) {
    return urlOpener().openURL(url);
}

}  // namespace engine::native
