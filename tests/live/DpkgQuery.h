// dpkg's own answers, to hold the descriptions against.
#pragma once

#include <string>

namespace live {

// The short description of an installed package (dpkg-query's ${binary:Summary}).
bool PackageSummary(const std::string& package, std::string& summary);

// The package that owns a file, as dpkg-query -S names it (with its architecture, when dpkg
// gives one); the path is also tried without the /usr that a merged-/usr system adds.
bool OwningPackage(const std::string& path, std::string& package);

}  // namespace live
