/*
 * Walks dpkg's text files line by line and reports what it finds through callbacks. For the status
 * file it gathers fields into one package record and hands that over at each blank line and at the
 * end of the text; for a list file it passes each non-empty line on. The results are views into
 * the caller's text, so that text must outlive any view the callback keeps.
 */
#include "platform/linux/DpkgParse.h"

#include <cctype>

namespace vlinux {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Compares field names without regard to ASCII case. The casts matter because tolower is undefined
// for negative char values.
bool SameField(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Splits text into lines (without their '\n') and hands them to onLine.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            onLine(text);
            return;
        }
        onLine(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

// "install ok installed" yields "installed" and true; "deinstall ok config-files" yields false,
// since only configuration is left of that package.
bool StateHasFiles(std::string_view status) {
    // "want flag state"; the state is the last word.
    const size_t space = status.find_last_of(" \t");
    const std::string_view state =
        space == std::string_view::npos ? status : status.substr(space + 1);
    return state == "installed" || state == "unpacked" || state == "half-configured" ||
           state == "triggers-awaited" || state == "triggers-pending";
}

}  // namespace

void ParseDpkgStatus(std::string_view text,
                     const std::function<void(const DpkgPackage&)>& onPackage) {
    DpkgPackage package;
    bool any = false;
    // Ends a stanza and resets the record, so that no field carries over into the next package.
    // Repeated blank lines report nothing twice.
    auto finish = [&]() {
        if (any && !package.Name.empty()) onPackage(package);
        package = DpkgPackage();
        any = false;
    };
    ForEachLine(text, [&](std::string_view line) {
        if (Trim(line).empty()) {
            finish();
            return;
        }
        // Skipping these keeps only the first line of a multi-line Description. line.front() is
        // valid here because empty lines have already returned above.
        if (line.front() == ' ' || line.front() == '\t') return;  // continuation line
        // Only the first colon separates, so a value may contain colons itself.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return;  // garbled line: skip it
        any = true;
        const std::string_view field = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (SameField(field, "Package")) {
            package.Name = value;
        } else if (SameField(field, "Architecture")) {
            package.Architecture = value;
        } else if (SameField(field, "Multi-Arch")) {
            package.MultiArch = value;
        } else if (SameField(field, "Description")) {
            package.ShortDescription = value;
        } else if (SameField(field, "Status")) {
            package.FilesInstalled = StateHasFiles(value);
        }
    });
    // The last stanza need not be followed by a blank line.
    finish();
}

void ParseDpkgList(std::string_view text, const std::function<void(std::string_view)>& onPath) {
    ForEachLine(text, [&](std::string_view line) {
        // Paths are passed untrimmed, since spaces can be part of a file name.
        if (!line.empty()) onPath(line);
    });
}

}  // namespace vlinux
