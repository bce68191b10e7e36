// Compressed logs and campaign archives, read through libarchive as blocks
// for the line reader: nothing is unpacked to disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "logreader.hpp"

struct archive;

// True when the file's first bytes are those of gzip, xz, bzip2, zstd or lzma.
bool compressedFile(int fd);
// The same for a file's first bytes, already read (six tell every kind).
bool compressedStart(std::string_view head);

// A compressed log's text as blocks.
class Decompressor {
public:
    Decompressor() = default;
    ~Decompressor();
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    // False, with error(), when the file's compression cannot be read.
    bool open(int fd);
    BlockSource source() { return {read, this}; }
    const std::string& error() const { return error_; }

private:
    static ssize_t read(void* context, char* buffer, std::size_t size);
    struct archive* archive_ = nullptr;
    std::string error_;
};

// The archive kinds a campaign may be: .tar, .tar.gz, .tgz, .tar.xz, .tar.bz2, .tar.zst, .zip.
bool archiveName(std::string_view path);
// The file name less its archive suffix ("camp.tar.xz" -> "camp").
std::string archiveLabel(std::string_view fileName);

// Reads an archive's regular members in archive order: onMember(path, source)
// with the member's text as blocks; its reads fail (-1, EIO) when the archive
// is corrupt there, and memberError() then tells why. Returns "" when the
// archive was read to its end, else why not.
class ArchiveReader {
public:
    ~ArchiveReader();
    std::string forEachMember(const std::string& path,
                              const std::function<void(const std::string& member, const BlockSource& source)>& onMember);
    const std::string& memberError() const { return memberError_; }

private:
    static ssize_t read(void* context, char* buffer, std::size_t size);
    struct archive* archive_ = nullptr;
    std::string memberError_;
};
