// Names shown as valid UTF-8 and on the terminal, and texts put in byte order.
#include "text.hpp"

#include <algorithm>

// The lead byte is read before any length check, so i must be below text.size().
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
    // and 0xF5 on would pass U+10FFFF; none of them may lead.
    const std::size_t length = lead < 0x80                    ? 1
                               : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    if (length >= 3) {
        const unsigned char second = byte(i + 1);
        // These leads narrow the range of the second byte: after 0xE0 or 0xF0 a low one makes an
        // overlong form, after 0xED a high one makes a surrogate (ED A0 80 would be U+D800), and
        // after 0xF4 a high one passes U+10FFFF.
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return 0;
    }
    return length;
}

std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t& code) {
    const std::size_t length = utf8Length(text, i);
    const auto byte = [&text, i](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    // The shift leaves the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // E2 82 AC gives 2, then 0x82, then 0x20AC.
    code = length <= 1 ? byte(0) : byte(0) & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (byte(k) & 0x3F);
    return length;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

namespace {

bool hexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Lowercase digits give -1 on purpose: appendEscape writes uppercase, so bytesOfShown leaves a
// lowercase "\xff" as the text it is. hexDigit takes both cases, so the two are not
// interchangeable.
int hexValue(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; }

bool control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Whether the backslash at text[i] would be read as the start of an escape.
bool readsAsEscape(std::string_view text, std::size_t i, bool terminal) {
    if (i + 1 >= text.size()) return false;
    const char next = text[i + 1];
    // Both digits must be there: "\x4" at the end of a text is no escape and its backslash stays.
    if (next == 'x') return i + 3 < text.size() && hexDigit(text[i + 2]) && hexDigit(text[i + 3]);
    return terminal && (next == 'n' || next == 't' || next == 'r');
}

void appendEscape(std::string& out, unsigned char byte) {
    static const char hex[] = "0123456789ABCDEF";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 15];
}

// Names are nearly always ASCII without a backslash (and, for the terminal,
// without controls), which is shown as it is.
bool plain(std::string_view text, bool terminal) {
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80 || c == '\\' || (terminal && control(c))) return false;
    }
    return true;
}

// The order of the branches matters: a backslash and the control characters are also valid
// one-byte sequences, so they must be tested before utf8Length, which would let them through
// unchanged.
std::string shown(std::string_view text, bool terminal) {
    if (plain(text, terminal)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && readsAsEscape(text, i, terminal)) {
            appendEscape(out, c);
            // Just the backslash is consumed; what follows is copied by later turns, so "\x41"
            // comes out as "\x5Cx41".
            ++i;
        } else if (terminal && control(c)) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\t')
                out += "\\t";
            else if (c == '\r')
                out += "\\r";
            else
                appendEscape(out, c);
            ++i;
        } else if (const std::size_t length = utf8Length(text, i); length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // One bad byte is escaped at a time, so a well-formed sequence right after it is still
            // found.
            appendEscape(out, c);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string shownText(std::string_view bytes) { return shown(bytes, false); }

bool shownAsIs(std::string_view bytes) {
    if (plain(bytes, false)) return true;
    // This walk must follow the same rules as shown() without the terminal's, stopping at the
    // first byte that shown() would change.
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\\' && readsAsEscape(bytes, i, false)) return false;
        const std::size_t length = utf8Length(bytes, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string bytesOfShown(std::string_view shown) {
    if (shown.find("\\x") == std::string_view::npos) return std::string(shown);
    std::string out;
    out.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // Only the escapes shownText writes: uppercase, a backslash or a byte past ASCII.
        if (shown[i] == '\\' && i + 3 < shown.size() && shown[i + 1] == 'x') {
            const int high = hexValue(shown[i + 2]), low = hexValue(shown[i + 3]);
            const int byte = high < 0 || low < 0 ? -1 : high * 16 + low;
            // Other values were never escaped by shownText, so "\x41" is kept as its four
            // characters. The -1 for bad digits fails both tests.
            if (byte == 0x5C || byte >= 0x80) {
                out += static_cast<char>(byte);
                // With the loop's own step this passes all four characters, and the decoded byte
                // is not looked at again: "\x5Cx41" gives "\x41", which is not decoded further.
                i += 3;
                continue;
            }
        }
        out += shown[i];
    }
    return out;
}

std::string terminalText(std::string_view bytes) { return shown(bytes, true); }

std::vector<std::uint32_t> byteOrder(const std::vector<std::string_view>& texts) {
    // Starts as the whole first text and shrinks to what every text has in common, so it never
    // exceeds the length of any of them.
    std::size_t shared = texts.empty() ? 0 : texts.front().size();
    for (const std::string_view text : texts) {
        std::size_t same = 0;
        const std::size_t most = std::min(shared, text.size());
        while (same < most && text[same] == texts.front()[same]) ++same;
        shared = same;
    }
    // Eight bytes past the shared beginning, the first the most significant; a
    // shorter text is padded with zeros, below every byte, and ties are told by the whole text.
    struct Key {
        std::uint64_t window;
        std::uint32_t place;
    };
    std::vector<Key> keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::uint64_t window = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const std::size_t at = shared + k;
            // The first byte ends up highest, so comparing two windows as integers compares their
            // bytes in order. The cast keeps bytes past ASCII from being sign-extended over the
            // ones already shifted in.
            window = window << 8 | (at < texts[i].size() ? static_cast<unsigned char>(texts[i][at]) : 0u);
        }
        keys[i] = {window, static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&texts, shared](const Key& a, const Key& b) {
        if (a.window != b.window) return a.window < b.window;
        const std::string_view ta = texts[a.place], tb = texts[b.place];
        // Equal windows do not mean equal texts: they may differ past the eighth byte, or one may
        // end where the other holds a real zero byte. The shared beginning is skipped, being equal
        // in both.
        const int order = ta.substr(std::min(ta.size(), shared)).compare(tb.substr(std::min(tb.size(), shared)));
        // Falling back on the place gives equal texts a fixed order, which std::sort alone does
        // not promise.
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].place;
    return order;
}

std::vector<std::string> fewNamed(std::vector<std::string> lines, const char* one, const char* many, const char* where) {
    constexpr std::size_t named = 10;
    if (lines.size() <= named) return lines;
    // At least 1 here, as ten lines or fewer were returned unchanged. Eleven lines become ten and
    // "1 more" with the singular word; thirteen become ten and "3 more" with the plural.
    const std::size_t more = lines.size() - named;
    lines.resize(named);
    std::string count = "\u2026 and ";
    count += std::to_string(more);
    count += " more ";
    count += more == 1 ? one : many;
    count += " (";
    count += where;
    count += ")";
    lines.push_back(std::move(count));
    return lines;
}
