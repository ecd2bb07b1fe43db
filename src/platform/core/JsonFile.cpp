/*
 * Reads a small file into memory and parses it as JSON under limits on bytes, nesting depth and
 * value count. ReadJsonFile chains the two steps: ReadSmallFile vets the name and the opened
 * descriptor before reading, then ParseJsonText feeds the text through LimitedReader, which checks
 * each parser event before passing it to the library's DOM builder. Failures come back as false
 * plus a message, and Printable makes names and keys fit to appear in such messages.
 */
#include "platform/core/JsonFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sortie {

namespace {

#ifndef NAME_MAX
constexpr size_t kNameMax = 255;
#else
constexpr size_t kNameMax = NAME_MAX;
#endif
#ifndef PATH_MAX
constexpr size_t kPathMax = 4096;
#else
constexpr size_t kPathMax = PATH_MAX;
#endif

std::string AfterTag(const std::string& what) {
    // nlohmann messages start with "[json.exception.kind.N] ".
    const auto pos = what.find("] ");
    return pos == std::string::npos ? what : what.substr(pos + 2);
}

// Builds the document like the library's own DOM reader, while keeping the
// JSON path of the value being read (for messages) and refusing depth and
// value counts beyond the limits before they cost stack or memory.
class LimitedReader {
public:
    using Dom = nlohmann::detail::json_sax_dom_parser<Json>;
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // With false, the DOM builder does not throw on errors, so refusals travel as false return
    // values.
    LimitedReader(Json& out, const JsonLimits& limits) : dom_(out, false), limits_(limits) {}

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return Value() && dom_.number_float(v, s); }
    bool string(string_t& v) { return Value() && dom_.string(v); }
    bool binary(binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    // Keys count toward maxValues like values do: {"a":1} counts three, for the object, the key
    // and the number.
    bool key(string_t& k) {
        if (!Count()) return false;
        frames_.back().key = k;
        return dom_.key(k);
    }
    bool end_object() {
        // Undoes the push made in Open. The parent frame still holds its own key or index, so the
        // path is right again for the next sibling.
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }
    // Also receives errors that are not about syntax, such as a number too large for a double. For
    // [1,1e999] the index is 0 after the first element and is raised to 1 here, so the error path
    // is "/1".
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        // The value that failed never reached Value(): name its place in the array.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        Fail(AfterTag(ex.what()));
        return false;
    }

    const std::string& error() const { return error_; }
    const std::string& errorPath() const { return errorPath_; }

private:
    struct Frame {
        bool array = false;
        // Stays -1 until the first element arrives; Value() raises it before that element is
        // handled, so it names the element being read.
        long index = -1;
        std::string key;
    };

    // Joins the open frames from the outside in: while the value of b in {"a":[10,{"b":5}]} is
    // read, the result is "/a/1/b". An array with no element yet and an object with no key yet add
    // nothing.
    std::string Path() const {
        std::string p;
        for (const Frame& f : frames_) {
            if (f.array && f.index >= 0) p += "/" + std::to_string(f.index);
            else if (!f.array && !f.key.empty()) p += "/" + Printable(f.key, 60);
        }
        if (p.empty()) return "/";
        // A path as deep as the limit is shown by its ends.
        if (p.size() > 160) p = p.substr(0, 80) + "/.../" + p.substr(p.size() - 60);
        return p;
    }

    void Fail(const std::string& message) {
        // The first failure wins, and its path is taken at once, while frames_ still describes the
        // place where it happened.
        if (!error_.empty()) return;
        error_ = message;
        errorPath_ = Path();
    }

    bool Count() {
        if (++values_ <= limits_.maxValues) return true;
        Fail("more than " + std::to_string(limits_.maxValues) + " values");
        return false;
    }

    bool Value() {
        if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
        return Count();
    }

    bool Open(bool array) {
        // Runs before the push, because the new container is itself an element of its parent and
        // must advance the parent's index, not its own.
        if (!Value()) return false;
        // With maxDepth 2, "[[" is accepted and a third "[" is refused, since two frames are
        // already open.
        if (static_cast<int>(frames_.size()) >= limits_.maxDepth) {
            Fail("nested more than " + std::to_string(limits_.maxDepth) + " levels deep");
            return false;
        }
        frames_.push_back({array, -1, {}});
        return true;
    }

    Dom dom_;
    // Held by reference, so the caller's limits must outlive the reader.
    const JsonLimits& limits_;
    std::vector<Frame> frames_;
    size_t values_ = 0;
    std::string error_;
    std::string errorPath_;
};

}  // namespace

bool CheckPathName(const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "empty file name";
        return false;
    }
    // The name is later passed to open() as a C string, which would end at the NUL and name a
    // different file.
    if (path.find('\0') != std::string::npos) {
        error = "file name \"" + Printable(path) + "\" holds a NUL character";
        return false;
    }
    // The platform's path limit includes the terminating NUL, so a limit of 4096 leaves 4095
    // characters; the limit on one part does not include it, hence the plain > below.
    if (path.size() >= kPathMax) {
        error = "file name \"" + Printable(path, 60) + "\" is " + std::to_string(path.size()) +
                " characters long (at most " + std::to_string(kPathMax - 1) + ")";
        return false;
    }
    size_t start = 0;
    // Using <= lets the last part be checked and still ends: for "a/bc" start goes 0, 2, 5, and 5
    // is past the size of 4. Empty parts, as in "a//b", pass.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start > kNameMax) {
            error = "a part of the file name \"" + Printable(path, 60) + "\" is " + std::to_string(end - start) +
                    " characters long (at most " + std::to_string(kNameMax) + ")";
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool ReadSmallFile(const std::string& path, size_t maxBytes, std::string& out, std::string& error) {
    if (!CheckPathName(path, error)) return false;
    // Opened without blocking, so a pipe with no writer cannot hang the
    // game; checked on the open descriptor, so what is read is what was checked.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? "file not found" : std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool dir = S_ISDIR(st.st_mode);
        ::close(fd);
        error = dir ? "is a folder, not a file" : "is not a regular file (a device, pipe or socket)";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        error = "is " + std::to_string(st.st_size) + " bytes, larger than the " + std::to_string(maxBytes) +
                " bytes a file of this kind may be";
        return false;
    }
    // Earlier failures leave out untouched; a failure from here on may leave it holding part of
    // the file.
    out.clear();
    out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // Tested before appending, so out never exceeds maxBytes; a file of exactly maxBytes is
        // accepted.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {  // grew while being read
            ::close(fd);
            error = "is larger than the " + std::to_string(maxBytes) + " bytes a file of this kind may be";
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool ParseJsonText(std::string_view text, const std::string& display, Json& out, std::string& error,
                   const JsonLimits& limits) {
    if (text.size() > limits.maxBytes) {
        error = display + ": larger than " + std::to_string(limits.maxBytes) + " bytes";
        return false;
    }
    // Parsed into a local document and moved to out only on success, so a failed parse leaves the
    // caller's value as it was.
    Json doc;
    LimitedReader reader(doc, limits);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &reader);
    } catch (const std::exception& e) {  // the reader reports through parse_error; this is a last guard
        error = display + ": malformed JSON: " + AfterTag(e.what());
        return false;
    }
    if (!ok || !reader.error().empty()) {
        const std::string& why = reader.error();
        // Syntax errors carry their own line and column; other refusals say where in the document.
        if (why.empty()) error = display + ": malformed JSON";
        else if (why.rfind("parse error", 0) == 0) error = display + ": malformed JSON: " + why;
        else error = display + ": " + reader.errorPath() + ": " + why;
        return false;
    }
    out = std::move(doc);
    return true;
}

bool ReadJsonFile(const std::string& path, const std::string& display, Json& out, std::string& error,
                  const JsonLimits& limits) {
    std::string text, why;
    if (!ReadSmallFile(path, limits.maxBytes, text, why)) {
        error = display + ": " + why;
        return false;
    }
    return ParseJsonText(text, display, out, error, limits);
}

// maxLength counts input bytes, not output: escapes and the closing "..." can make the result
// longer.
std::string Printable(std::string_view text, size_t maxLength) {
    std::string out;
    const bool cut = text.size() > maxLength;
    if (cut) text = text.substr(0, maxLength);
    // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 text, are not negative and do not
    // fall under the control character test; they pass through unchanged.
    for (unsigned char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            // High four bits first, then the low four: byte 0x1b gives digits 1 and b, written as
            // \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (cut) out += "...";
    return out;
}

}  // namespace sortie
