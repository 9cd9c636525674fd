#pragma once
// OPC relationships: how the parts of a package find each other.

#include <string>
#include <string_view>
#include <vector>

namespace tandorel::sheet::xlsx {

class ZipReader;

struct Relationship {
    std::string id;
    std::string kind;    // the last segment of the type URI: "worksheet", "styles", ...
    std::string target;  // resolved to a part name; empty for external targets
};

// The relationships of `sourcePart` ("" for the package itself), from its .rels part.
// A missing .rels part gives none.
std::vector<Relationship> readRelationships(ZipReader& zip, const std::string& sourcePart);

// Resolves a target against the folder of its source part; "/x" is package-absolute.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);

}  // namespace tandorel::sheet::xlsx
