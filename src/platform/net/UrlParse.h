// One absolute address taken apart by the platform's URL parser (libcurl's on the desktop, the
// browser's own in the page), so the link checks judge an address exactly as it will be opened.
#pragma once

#include <optional>
#include <string>

namespace quintaro {

struct ParsedUrl {
  std::string scheme;  // as written ("https", "HTTPS"...)
  std::string host;    // empty when the address has none
  std::string whole;   // the normalised address
};

// nullopt when the text is not an absolute address.
std::optional<ParsedUrl> ParseUrl(const std::string& text);

}  // namespace quintaro
