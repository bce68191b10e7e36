// The streaming XML reader: text is passed over by memchr, each markup is
// held up to its limit and taken apart once whole.
#include "xml_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "text.hpp"

namespace {

bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up count as name characters, so UTF-8 names pass without being decoded. The cast
// matters because a plain char may be signed, and such a byte would then compare as negative.
bool nameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || u >= 0x80;
}

bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// The empty check comes first: front() and begin() + 1 need at least one character.
bool validName(std::string_view name) {
    if (name.empty() || !nameStart(name.front())) return false;
    return std::all_of(name.begin() + 1, name.end(), nameChar);
}

// A name as a message shows it: cut short, for a hostile one.
std::string shown(std::string_view name) {
    return name.size() > 40 ? std::string(name.substr(0, 40)) + "..." : std::string(name);
}

// Writes one code point as one to four bytes: a lead byte that tells the length, then six bits in
// each following byte. 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC. The caller has already refused
// surrogates and codes above 0x10FFFF.
void appendUtf8(std::string& into, std::uint32_t code) {
    if (code < 0x80) {
        into += static_cast<char>(code);
    } else if (code < 0x800) {
        into += static_cast<char>(0xC0 | (code >> 6));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        into += static_cast<char>(0xE0 | (code >> 12));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        into += static_cast<char>(0xF0 | (code >> 18));
        into += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        into += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        into += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// The handler is held by reference, so it must outlive the reader.
XmlReader::XmlReader(Handler& handler, std::size_t markupLimit, std::size_t depthLimit)
    : handler_(handler), markupLimit_(markupLimit), depthLimit_(depthLimit) {}

bool XmlReader::fail(std::string message) {
    // The first message stays. A handler that calls fail() and then returns false keeps its own
    // words, as the later "stopped by its reader" is dropped here.
    if (failed_) return false;
    failed_ = true;
    error_ = std::move(message);
    errorLine_ = kind_ != Kind::None ? markupLine_ : line_;
    return false;
}

// Between calls the whole state is in the members, so a block may end anywhere, even within a tag
// or an entity. After a failure each further call returns false without reading.
bool XmlReader::feed(std::string_view bytes) {
    if (failed_) return false;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    // A byte order mark may open the document, in pieces of any size.
    while (at < end && fed_ < kByteOrderMark.size() && fed_ == bom_ && *at == kByteOrderMark[bom_]) {
        ++at;
        ++fed_;
        ++bom_;
    }
    // Counting the rest of the block puts fed_ ahead of bom_, which closes the loop above for
    // later blocks. With nothing left over the two stay equal, and a mark split between blocks
    // goes on matching.
    fed_ += static_cast<std::size_t>(end - at);
    // An empty rest says nothing about the last byte, so the earlier answer stands.
    if (at < end) endsLine_ = end[-1] == '\n';
    while (at < end) {
        if (kind_ == Kind::None) {
            // Text: passed over, but only blanks may stand outside the root element.
            const void* found = std::memchr(at, '<', static_cast<std::size_t>(end - at));
            const char* const stop = found ? static_cast<const char*>(found) : end;
            // Holds for the whole stretch of text, since only a markup changes these two flags.
            const bool outside = !rootSeen_ || rootClosed_;
            for (const char* c = at; c < stop; ++c) {
                if (*c == '\n') {
                    ++line_;
                } else if (*c == '\0') {
                    return fail("a NUL byte");
                } else if (outside && !space(*c)) {
                    return fail("text outside the root element");
                }
            }
            at = stop;
            if (at == end) break;
            kind_ = Kind::Undecided;
            markupLine_ = line_;
            token_.assign(1, '<');
            ++at;
            continue;
        }
        const char c = *at++;
        if (c == '\n') ++line_;
        if (c == '\0') return fail("a NUL byte");
        token_ += c;
        // Tested before the markup may end, so one of exactly markupLimit_ bytes still passes. The
        // shift turns bytes into KiB: 1 << 20 is shown as 1024.
        if (token_.size() > markupLimit_)
            return fail("a markup longer than " + std::to_string(markupLimit_ >> 10) + " KiB");
        if (markupEnds(c)) {
            // token_ is cleared and kind_ reset only after markup() returns: the names given to
            // the handler are views into token_, and fail() needs kind_ to choose the markup's
            // line.
            if (!markup()) return false;
            token_.clear();
            kind_ = Kind::None;
        }
    }
    return true;
}

// Takes each character once, just after it was added to token_, and tells whether it completes the
// markup. The kind is settled from the first characters; until then the token is compared with the
// openings it could still become.
bool XmlReader::markupEnds(char c) {
    if (kind_ == Kind::Undecided) {
        if (token_.size() == 2 && c == '?') {
            kind_ = Kind::Instruction;
            return false;
        }
        // No return here: the character that decides the kind also goes through the switch below.
        // Thus "<>" ends at once, and element() refuses its empty name.
        if (token_.size() == 2 && c != '!') {
            kind_ = Kind::Element;
        } else if (std::string_view("<!--").starts_with(token_)) {
            // "<!" is a beginning of both "<!--" and "<![CDATA[", so the kind stays undecided
            // until a whole opening is there or the token departs from both, as "<!D" does.
            if (token_.size() == 4) kind_ = Kind::Comment;
            return false;
        } else if (std::string_view("<![CDATA[").starts_with(token_)) {
            if (token_.size() == 9) kind_ = Kind::CData;
            return false;
        } else {
            kind_ = Kind::Declaration;
        }
    }
    switch (kind_) {
        case Kind::Element:
        case Kind::Declaration:
            // Within quotes only the same quote counts, so the '>' in <a b="x>y"> does not end the
            // tag.
            if (quote_ != 0) {
                if (c == quote_) quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '[') {
                ++brackets_;
            } else if (c == ']') {
                --brackets_;
            } else if (c == '>') {
                // An element's '[' and ']' mean nothing; a declaration's subset is bracketed.
                if (kind_ == Kind::Element || brackets_ <= 0) {
                    // Stray brackets in an element may leave a count other than zero, which would
                    // shift the end of a later declaration. In <!DOCTYPE r [<!ENTITY x "y">]> the
                    // first '>' is met at count 1 and passed, the last at 0.
                    brackets_ = 0;
                    return true;
                }
            }
            return false;
        case Kind::Comment:
            // Seven is the four characters of the opening and the three of the end: in "<!-->" the
            // same dashes would otherwise serve both. The 12 and 4 below keep the openings and
            // ends of the other kinds apart likewise.
            return token_.size() >= 7 && token_.ends_with("-->");
        case Kind::CData:
            return token_.size() >= 12 && token_.ends_with("]]>");
        case Kind::Instruction:
            return token_.size() >= 4 && token_.ends_with("?>");
        default:
            return false;
    }
}

bool XmlReader::markup() {
    switch (kind_) {
        case Kind::Element:
            // The outer '<' and '>' come off: "<a/>" is passed on as "a/", "</a>" as "/a".
            return element(std::string_view(token_).substr(1, token_.size() - 2));
        case Kind::CData:
            if (open_.empty()) return fail("character data outside the root element");
            return true;
        case Kind::Comment:
            if (std::string_view(token_).substr(4, token_.size() - 7).find("--") != std::string_view::npos)
                return fail("'--' inside a comment");
            return true;
        default:
            return true;  // declarations and processing instructions say nothing a result needs
    }
}

// Replaces the entities of one attribute value in a single pass. The result goes into a string the
// caller reuses, so what it held is cleared first.
bool XmlReader::decode(std::string_view raw, std::string& into) {
    into.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '<') return fail("'<' inside an attribute value");
        if (c != '&') {
            into += space(c) ? ' ' : c;  // an attribute's line breaks and tabs read as blanks
            continue;
        }
        const std::size_t semicolon = raw.find(';', i + 1);
        // Limits the search to entities of at most 11 characters between '&' and ';', enough for
        // "#x10FFFF" with its 8.
        if (semicolon == std::string_view::npos || semicolon - i > 12)
            return fail("'&' that begins no entity in an attribute value");
        const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
        // The loop goes on after the semicolon, so replaced text is not read again: "&amp;lt;"
        // becomes "&lt;", not '<'.
        i = semicolon;
        if (entity == "lt") into += '<';
        else if (entity == "gt") into += '>';
        else if (entity == "amp") into += '&';
        else if (entity == "quot") into += '"';
        else if (entity == "apos") into += '\'';
        else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            // Parsing into an unsigned type takes no sign and reports overflow as a failure;
            // comparing end refuses leftovers as in "&#12a;". "&#x41;" has the digits "41" in base
            // 16, so code is 65, an 'A'.
            const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || code == 0 ||
                code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                std::string message = "&";  // built in steps: GCC 12 warns falsely of "&" + text
                message += shown(entity);
                message += "; is no character";
                return fail(std::move(message));
            }
            appendUtf8(into, code);
        } else {
            return fail("unknown entity &" + shown(entity) + ";");
        }
    }
    return true;
}

// Handles a start, end or empty tag, given without its angle brackets. open_ is the stack that
// ties them together: a start tag pushes its name, an end tag must match the top, and the root is
// closed once the stack is empty again.
bool XmlReader::element(std::string_view text) {
    if (!text.empty() && text.front() == '/') {
        // Blanks may follow the name but not come before it: "</a >" is accepted, "</ a>" is not.
        std::string_view name = text.substr(1);
        while (!name.empty() && space(name.back())) name.remove_suffix(1);
        if (!validName(name)) return fail("'</" + shown(name) + ">' is no end tag");
        if (open_.empty()) return fail("</" + shown(name) + "> closes no element");
        if (open_.back() != name) return fail("</" + shown(name) + "> closes <" + shown(open_.back()) + ">");
        // Called before the pop, so an element's end is told at the same depth as its start, 1 for
        // the root.
        if (!handler_.end(name, open_.size())) return fail("stopped by its reader");
        open_.pop_back();
        rootClosed_ = open_.empty();
        return true;
    }
    // A slash within a value is not mistaken for this one, since the closing quote then comes
    // last, as in <a b="x/">.
    const bool empty = !text.empty() && text.back() == '/';
    if (empty) text.remove_suffix(1);
    std::size_t at = 0;
    while (at < text.size() && !space(text[at])) ++at;
    const std::string_view name = text.substr(0, at);
    if (!validName(name)) return fail("'<" + shown(text.substr(0, std::min<std::size_t>(at, 40))) + "' is no element");
    if (rootClosed_) return fail("a second root element <" + shown(name) + ">");
    // Tested before the push, so exactly depthLimit_ elements may be open at once; with 256, the
    // 257th is refused.
    if (open_.size() >= depthLimit_) return fail("elements nested deeper than " + std::to_string(depthLimit_));
    std::vector<std::string_view> names;
    std::size_t count = 0;
    while (at < text.size()) {
        // Remembered to see whether any blank was passed: start == blank below means two
        // attributes touch, as in a="1"b="2", which is refused.
        const std::size_t blank = at;
        while (at < text.size() && space(text[at])) ++at;
        if (at == text.size()) break;
        const std::size_t start = at;
        while (at < text.size() && !space(text[at]) && text[at] != '=') ++at;
        const std::string_view attribute = text.substr(start, at - start);
        if (start == blank || !validName(attribute))
            return fail("'" + shown(attribute) + "' in <" + shown(name) + "> is no attribute");
        while (at < text.size() && space(text[at])) ++at;
        if (at == text.size() || text[at] != '=') return fail("attribute " + shown(attribute) + " has no value");
        ++at;
        while (at < text.size() && space(text[at])) ++at;
        if (at == text.size() || (text[at] != '"' && text[at] != '\''))
            return fail("the value of attribute " + shown(attribute) + " is not quoted");
        const char quote = text[at++];
        const std::size_t close = text.find(quote, at);
        if (close == std::string_view::npos) return fail("the value of attribute " + shown(attribute) + " is not closed");
        for (const std::string_view earlier : names)
            if (earlier == attribute) return fail("attribute " + shown(attribute) + " twice in <" + shown(name) + ">");
        // values_ grows but does not shrink, so its strings keep their memory from one element to
        // the next. Growing may move the strings, which is why attributes_ gets its views only
        // after the loop.
        if (values_.size() <= count) values_.resize(count + 1);
        if (!decode(text.substr(at, close - at), values_[count])) return false;
        names.push_back(attribute);
        ++count;
        at = close + 1;
    }
    // The values are in place: views of them hold until the next element.
    attributes_.clear();
    // Goes up to count, not values_.size(): strings beyond it are left from an earlier element
    // with more attributes.
    for (std::size_t k = 0; k < count; ++k) attributes_.push_back({names[k], values_[k]});
    rootSeen_ = true;
    // The name is copied, as the view points into token_, which is cleared after this markup.
    // Pushing first makes open_.size() the element's own depth.
    open_.emplace_back(name);
    if (!handler_.start(name, attributes_, open_.size())) return fail("stopped by its reader");
    // <a/> is told as a start and an end at the same depth, so a handler needs no case for it; as
    // the root it also closes the document.
    if (empty) {
        if (!handler_.end(name, open_.size())) return fail("stopped by its reader");
        open_.pop_back();
        rootClosed_ = open_.empty();
    }
    return true;
}

// To be called after the last feed(), which cannot know by itself that a markup or an element was
// left open.
bool XmlReader::finish() {
    if (failed_) return false;
    // A text of three lines with a final line break has line_ at 4; this brings it back to 3.
    if (endsLine_) --line_;  // a fault at the end is on the last line, not after it
    // Comes before the root check, so a file cut off within its first tag is told as that and not
    // as having no element.
    if (kind_ != Kind::None) return fail("the file ends inside a markup");
    // Reached by an empty document, and by one of only blanks, comments or declarations.
    if (!rootSeen_) return fail("no element");
    if (!open_.empty()) return fail("the file ends inside <" + shown(open_.back()) + ">");
    return true;
}
