#pragma once

#include <string>

#include "dao/schema_rows.h"

namespace vlt::dao {

// The URL-parts builder: cuts a URL into the eight texts of a url_parts row against which a
// page's address is matched (dao/apply_type.h). A web account's stored parts and the parts
// of a looked-up URL both come from here, so the two always agree byte for byte; stored rows
// of existing vaults depend on every rule below.
//
// page    the URL after its first "://" (all of it when there is none), without one leading
//         "www." (any letter case) and one trailing "/"; from the first "/" after a further
//         "://" (or the first "/" at all) on, every "/./" becomes "/", then every "/../"
//         takes the segment before it along ("/a/../" becomes "/", never reaching before
//         that first "/"). Letter case, port, query and fragment stay.
// host    of page, as the URL syntax parser reads it (after a leading "url:" in any letter
//         case, which stays in page).
// folder  page from the host up to the path, then the path up to its last "/"; empty when
//         there is no path after the host or the path has no "/". The path ends at "?"/"#".
// domain_levelN (N = 2..7)
//         the last N dot-separated labels of the host; the whole host when it has exactly N
//         labels; empty when it has fewer.
//
// Returns true and leaves parts.guid alone. When the URL syntax parser rejects the page
// (oxa::network::UrlSyntaxError), all eight parts are emptied and the result is false; any
// other exception propagates. Linear in the length of the URL: page addresses come from
// browsers.
bool FillUrlParts(const std::string& url, accounts::UrlParts& parts);

// The same builder under the name the web account entry uses.
inline bool ParseUrlParts(const std::string& url, accounts::UrlParts& parts) {
    return FillUrlParts(url, parts);
}

// Empties page, folder and the six domain levels; leaves guid.
void ClearUrlParts(accounts::UrlParts& parts);

}  // namespace vlt::dao
