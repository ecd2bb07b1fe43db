#pragma once
// The one way the game reads a JSON file it did not write itself: content,
// settings, controls. The file name is checked before it is opened (length,
// and that it names a regular file, not a device or a pipe), the file is read
// with a size limit, and the parser refuses what no real file holds (nesting
// deeper than the loaders walk, more values than a level has). Every failure
// is one line naming the file and, where there is one, the JSON path.
// Nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sortie {

using Json = nlohmann::json;

struct JsonLimits {
    size_t maxBytes = 16u << 20;      // the largest level is well under 1 MiB
    int maxDepth = 96;                 // objects and arrays inside each other
    size_t maxValues = 2'000'000;      // every value, key and container
};

// Checks a path before the file system sees it: not empty, no NUL, no part
// longer than a file name may be, not longer than a path may be. `error`
// says which rule it broke, with the text escaped.
bool CheckPathName(const std::string& path, std::string& error);

// Reads `path` (shown as `display` in messages). On failure `error` is one
// line starting with `display`; a missing file says "file not found".
bool ReadJsonFile(const std::string& path, const std::string& display, Json& out, std::string& error,
                  const JsonLimits& limits = {});

// Parses text already in memory the same way.
bool ParseJsonText(std::string_view text, const std::string& display, Json& out, std::string& error,
                   const JsonLimits& limits = {});

// Reads a whole regular file of at most `maxBytes`; false with a reason
// ("file not found", "is a directory", "larger than ...").
bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error);

// Text from files and arguments, fit to print on one line: control
// characters (and DEL) become \n, \t or \xHH; a very long text is cut
// (with "..." after it).
std::string Printable(std::string_view text, size_t maxLength = 200);

}  // namespace sortie
