#pragma once
// XML from outside (ad servers' answers) read with a real parser (pugixml), and small documents
// written for requests. Nothing here throws: text that is not well-formed XML gives nothing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::xml {

class Document {
  public:
    // Nothing when the text is not well-formed XML or holds no element.
    static std::optional<Document> parse(std::string_view text);

    // The first element, in document order, of that name. A name without a prefix also matches
    // a prefixed one ("Response" finds <tns:Response>). Its text is what its text and CDATA
    // children hold, joined, with the white space around it trimmed.
    std::optional<std::string> elementText(std::string_view name) const;
    // An attribute of the first element of that name (matched as above); nothing when the element
    // or the attribute is missing.
    std::optional<std::string> elementAttribute(std::string_view element, std::string_view attribute) const;

  private:
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

// An element to write: its text (as a CDATA section when cdata) and its child elements after it.
struct Element {
    std::string name;
    std::string text = {};
    bool cdata = false;
    std::vector<Element> children = {};
};

// The element as one line of XML after the declaration <?xml version="1.0" encoding="UTF-8"?>.
// Texts are escaped; a CDATA text holding "]]>" is split so that it stays one text. An empty
// element is written with its closing tag (<a></a>).
std::string write(const Element& root);

}  // namespace engine::xml
