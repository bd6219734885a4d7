/*
 * Reads XML text through pugixml and writes small documents with it. Document::parse keeps the
 * parsed tree behind a shared pointer, and both lookups search that tree through firstElement,
 * which applies the prefix rule of nameMatches. Writing goes the other way: build copies an
 * Element tree into a fresh pugixml document, and write prints that to a string.
 */
#include "engine/core/Xml.h"

#include <pugixml.hpp>

#include <sstream>

namespace engine::xml {

struct Document::Impl {
    pugi::xml_document doc;
};

namespace {

bool nameMatches(std::string_view actual, std::string_view wanted) {
    if (actual == wanted) return true;
    // A wanted name with its own prefix must match in full, so "a:Response" does not find
    // "b:Response".
    if (wanted.find(':') != std::string_view::npos) return false;
    size_t colon = actual.rfind(':');
    return colon != std::string_view::npos && actual.substr(colon + 1) == wanted;
}

pugi::xml_node firstElement(const pugi::xml_document& doc, std::string_view name) {
    // find_node goes depth first, a parent before its children, and gives an empty node when
    // nothing matches, which callers test for.
    return doc.find_node([name](pugi::xml_node node) {
        return node.type() == pugi::node_element && nameMatches(node.name(), name);
    });
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

void build(pugi::xml_node parent, const Element& element) {
    pugi::xml_node node = parent.append_child(element.name.c_str());
    if (!element.text.empty())
        node.append_child(element.cdata ? pugi::node_cdata : pugi::node_pcdata)
            .set_value(element.text.c_str());
    for (const Element& child : element.children) build(node, child);
}

}  // namespace

std::optional<Document> Document::parse(std::string_view text) {
    auto impl = std::make_shared<Impl>();
    // Entities and CDATA as XML defines them; no DOCTYPE processing beyond skipping it.
    pugi::xml_parse_result result =
        impl->doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    // load_buffer has copied the text by now, so the caller's buffer need not outlive the
    // Document.
    if (!result || !impl->doc.document_element()) return std::nullopt;
    Document d;
    d.impl_ = std::move(impl);
    return d;
}

std::optional<std::string> Document::elementText(std::string_view name) const {
    pugi::xml_node node = firstElement(impl_->doc, name);
    if (!node) return std::nullopt;
    std::string text;
    // Direct children only: <a>x<b>y</b>z</a> gives "xz".
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
    return trimmed(text);
}

std::optional<std::string> Document::elementAttribute(std::string_view element,
                                                      std::string_view attribute) const {
    pugi::xml_node node = firstElement(impl_->doc, element);
    if (!node) return std::nullopt;
    // Unlike element names, attribute names must match whole, prefix included.
    for (pugi::xml_attribute a : node.attributes())
        if (attribute == a.name()) return std::string(a.value());
    return std::nullopt;
}

std::string write(const Element& root) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    build(doc, root);
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_empty_element_tags, pugi::encoding_utf8);
    return out.str();
}

}  // namespace engine::xml
