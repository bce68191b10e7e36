// A log's compression is told by its first bytes, so its name need not say
// it; libarchive's raw format hands on a compressed log's text.
#include "archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t readBlock = 128 << 10;

std::string archiveError(struct archive* archive) {
    const char* text = archive_error_string(archive);
    return text != nullptr ? text : "archive error";
}

}  // namespace

namespace {

// The compression the first bytes name (libarchive's filter code), or
// ARCHIVE_FILTER_NONE.
int compressionOf(std::string_view head) {
    if (head.size() < 3) return ARCHIVE_FILTER_NONE;
    const auto starts = [&](std::initializer_list<unsigned char> magic) {
        if (head.size() < magic.size()) return false;
        return std::memcmp(head.data(), magic.begin(), magic.size()) == 0;
    };
    if (starts({0x1f, 0x8b})) return ARCHIVE_FILTER_GZIP;
    if (starts({0xfd, '7', 'z', 'X', 'Z', 0x00})) return ARCHIVE_FILTER_XZ;
    if (starts({'B', 'Z', 'h'})) return ARCHIVE_FILTER_BZIP2;
    if (starts({0x28, 0xb5, 0x2f, 0xfd})) return ARCHIVE_FILTER_ZSTD;
    // lzma has no magic: its usual properties byte, then a dictionary size as
    // lzma writes them (2^n or 3 * 2^n, 4 KiB to 128 MiB). Anything else is
    // no lzma stream, and never makes the decoder allocate a huge dictionary.
    if (head.size() >= 5 && static_cast<unsigned char>(head[0]) == 0x5d) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
        const std::uint32_t dictionary = byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
        const std::uint32_t odd = dictionary >> std::countr_zero(dictionary | 1u << 31);
        if (dictionary >= 1u << 12 && dictionary <= 1u << 27 && (odd == 1 || odd == 3)) return ARCHIVE_FILTER_LZMA;
    }
    return ARCHIVE_FILTER_NONE;
}

int compressionOf(int fd) {
    char head[6] = {};
    const ssize_t got = pread(fd, head, sizeof head, 0);
    return got > 0 ? compressionOf(std::string_view(head, static_cast<std::size_t>(got))) : ARCHIVE_FILTER_NONE;
}

}  // namespace

bool compressedStart(std::string_view head) { return compressionOf(head) != ARCHIVE_FILTER_NONE; }

bool compressedFile(int fd) { return compressionOf(fd) != ARCHIVE_FILTER_NONE; }

Decompressor::~Decompressor() {
    if (archive_ != nullptr) archive_read_free(archive_);
}

bool Decompressor::open(int fd) {
    archive_ = archive_read_new();
    // Only the compression the first bytes name: the text inside is the log's
    // as it stands, even where it looks to libarchive's guesses like another.
    if (archive_read_append_filter(archive_, compressionOf(fd)) != ARCHIVE_OK) {
        error_ = archiveError(archive_);
        return false;
    }
    archive_read_support_format_raw(archive_);
    // An empty log compressed holds no entry at all: an empty text, no fault.
    archive_read_support_format_empty(archive_);
    struct archive_entry* entry = nullptr;
    // A stream that breaks off before its first text (a truncated one) leaves
    // its message, even where the empty format then claims it.
    if (archive_read_open_fd(archive_, fd, readBlock) != ARCHIVE_OK || archive_error_string(archive_) != nullptr) {
        error_ = archiveError(archive_);
        return false;
    }
    const int header = archive_read_next_header(archive_, &entry);
    if (header == ARCHIVE_EOF) {
        archive_read_free(archive_);
        archive_ = nullptr;  // read() then gives the end at once
        return true;
    }
    if (header != ARCHIVE_OK) {
        error_ = archiveError(archive_);
        return false;
    }
    return true;
}

ssize_t Decompressor::read(void* context, char* buffer, std::size_t size) {
    auto& self = *static_cast<Decompressor*>(context);
    if (self.archive_ == nullptr) return 0;
    const la_ssize_t got = archive_read_data(self.archive_, buffer, size);
    if (got >= 0) return got;
    self.error_ = archiveError(self.archive_);
    errno = EIO;
    return -1;
}

bool archiveName(std::string_view path) {
    for (const std::string_view suffix : {".tar", ".tar.gz", ".tgz", ".tar.xz", ".txz", ".tar.bz2", ".tar.zst", ".zip"})
        if (path.size() > suffix.size() && path.ends_with(suffix)) return true;
    return false;
}

std::string archiveLabel(std::string_view name) {
    for (const std::string_view suffix : {".tar.gz", ".tar.xz", ".tar.bz2", ".tar.zst", ".tgz", ".txz", ".tar", ".zip"})
        if (name.size() > suffix.size() && name.ends_with(suffix)) return std::string(name.substr(0, name.size() - suffix.size()));
    return std::string(name);
}

ArchiveReader::~ArchiveReader() {
    if (archive_ != nullptr) archive_read_free(archive_);
}

ssize_t ArchiveReader::read(void* context, char* buffer, std::size_t size) {
    auto& self = *static_cast<ArchiveReader*>(context);
    const la_ssize_t got = archive_read_data(self.archive_, buffer, size);
    if (got >= 0) return got;
    self.memberError_ = archiveError(self.archive_);
    errno = EIO;
    return -1;
}

std::string ArchiveReader::forEachMember(
    const std::string& path, const std::function<void(const std::string& member, const BlockSource& source)>& onMember) {
    if (archive_ != nullptr) archive_read_free(archive_);
    archive_ = archive_read_new();
    archive_read_support_filter_all(archive_);
    archive_read_support_format_tar(archive_);
    archive_read_support_format_gnutar(archive_);
    archive_read_support_format_zip_streamable(archive_);
    if (archive_read_open_filename(archive_, path.c_str(), readBlock) != ARCHIVE_OK) return archiveError(archive_);
    const BlockSource source{read, this};
    // A damaged header is skipped to the next one that reads (libarchive's
    // retry), but never silently: the first such damage is the outcome.
    std::string damaged;
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int status = archive_read_next_header(archive_, &entry);
        if (status == ARCHIVE_EOF) return damaged;
        if (status == ARCHIVE_FATAL) return archiveError(archive_);
        if (status == ARCHIVE_RETRY) {
            if (damaged.empty()) damaged = archiveError(archive_);
            continue;
        }
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr) continue;
        memberError_.clear();
        onMember(name, source);
        if (!memberError_.empty()) return memberError_;  // the archive cannot be read past a broken member
    }
}
