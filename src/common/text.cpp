// Names made valid UTF-8, and texts put in byte order.
#include "text.hpp"

#include <algorithm>

// Copies each well-formed sequence through and puts U+FFFD in place of every byte that begins
// none, so the result can grow to three times the input's size.
std::string validUtf8(std::string_view text) {
    // Names are nearly always ASCII, which is valid as it is.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        // Stays 0 for bytes that can't lead a sequence: continuation bytes, 0xC0 and 0xC1
        // (overlong forms only), and 0xF5 upward.
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        bool valid = length > 0;
        // The continuation test also checks the bound, so a sequence cut off by the end of the
        // text is invalid, and the second byte read below exists.
        for (std::size_t k = 1; valid && k < length; ++k) valid = continuation(i + k);
        if (valid && length >= 3) {
            // No overlong forms, no surrogates, nothing past U+10FFFF.
            const unsigned char second = byte(i + 1);
            if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
                (lead == 0xF4 && second > 0x8F))
                valid = false;
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the one byte is passed over, and the next is judged afresh: E2 82 41 gives two
            // replacement characters, then "A".
            ++i;
        }
    }
    return out;
}

// Returns places in texts, not the texts: element r is the index of the text that sorts r-th.
// Equal texts keep their input order.
std::vector<std::uint32_t> byteOrder(const std::vector<std::string_view>& texts) {
    // Starts as the whole first text and only shrinks, so it ends as the length of the beginning
    // common to all.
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
            // For "ab1" and "ab", shared is 2 and the windows are 0x31 followed by seven zero
            // bytes, and 0, so "ab" sorts first.
            window = window << 8 | (at < texts[i].size() ? static_cast<unsigned char>(texts[i][at]) : 0u);
        }
        keys[i] = {window, static_cast<std::uint32_t>(i)};
    }
    std::sort(keys.begin(), keys.end(), [&texts, shared](const Key& a, const Key& b) {
        // Most pairs that differ early are settled here, without touching the texts' own memory.
        if (a.window != b.window) return a.window < b.window;
        const std::string_view ta = texts[a.place], tb = texts[b.place];
        const int order = ta.substr(std::min(ta.size(), shared)).compare(tb.substr(std::min(tb.size(), shared)));
        return order != 0 ? order < 0 : a.place < b.place;
    });
    std::vector<std::uint32_t> order(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].place;
    return order;
}

// Up to ten lines come back unchanged; twelve become the first ten and a line ending the list with
// "2 more", many and where.
std::vector<std::string> fewNamed(std::vector<std::string> lines, const char* one, const char* many, const char* where) {
    constexpr std::size_t named = 10;
    if (lines.size() <= named) return lines;
    // Taken before the resize, which drops the lines it counts.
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
