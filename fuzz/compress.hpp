// Text compressed in memory by libarchive's filters, for targets that check
// that a compressed input reads as the plain one.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// A stateless deleter, so every early return below releases the writer.
struct ArchiveWriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

// The text compressed by one of libarchive's filters; empty when that filter is missing.
inline std::string compressed(std::string_view text, int kind) {
    std::unique_ptr<archive, ArchiveWriteFree> a(archive_write_new());
    int added = ARCHIVE_FATAL;
    switch (kind) {
        case 0:
            added = archive_write_add_filter_gzip(a.get());
            break;
        case 1:
            added = archive_write_add_filter_bzip2(a.get());
            break;
        case 2:
            added = archive_write_add_filter_xz(a.get());
            // The lowest level needs far less memory and time than xz's default, which matters
            // when this runs once per fuzz input.
            if (added == ARCHIVE_OK) archive_write_set_filter_option(a.get(), "xz", "compression-level", "0");
            break;
        // Every kind other than 0, 1 and 2 means zstd.
        default:
            added = archive_write_add_filter_zstd(a.get());
            break;
    }
    // Only ARCHIVE_OK will do: libarchive returns ARCHIVE_WARN when it would run an external
    // program for the filter.
    if (added != ARCHIVE_OK || archive_write_set_format_raw(a.get()) != ARCHIVE_OK) return "";
    // Zero turns off output blocking, so the result isn't gathered into fixed-size blocks.
    archive_write_set_bytes_per_block(a.get(), 0);
    // Text that doesn't shrink still needs room for the filter's framing, hence 64 KiB on top;
    // empty text gets 65,536 bytes.
    std::vector<char> out(text.size() + (64 << 10));
    std::size_t used = 0;
    if (archive_write_open_memory(a.get(), out.data(), out.size(), &used) != ARCHIVE_OK) return "";
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), "formula.cnf");
    // The raw format takes a single regular file and stores only its data, so the name above does
    // not reach the output.
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(text.size()));
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) return "";
    if (!text.empty() && archive_write_data(a.get(), text.data(), text.size()) != static_cast<la_ssize_t>(text.size()))
        return "";
    // Closing flushes what the filter still holds, so the size in used is final only after it.
    if (archive_write_close(a.get()) != ARCHIVE_OK) return "";
    return std::string(out.data(), used);
}

}  // namespace fuzz
