// Compressed logs and campaign archives, read through libarchive as blocks
// for the line reader: nothing is unpacked to disk.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logreader.hpp"
#include "naming.hpp"

struct archive;
struct FileInput;
struct ArchiveAhead;
struct ArchiveWalk;
struct ArchiveWalkPiece;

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
    BlockSource source() { return {nullptr, this, lend}; }
    const std::string& error() const { return error_; }

private:
    static ssize_t lend(void* context, const char** block);
    struct archive* archive_ = nullptr;
    FileInput* input_ = nullptr;
    std::string error_;
};

// Reads an archive's regular members in archive order: onMember(path, source)
// with the member's text as blocks, decompressed when the member is a
// compressed log (told by its first bytes); its reads fail (-1, EIO) when the
// archive or the member is corrupt there, or the member cannot be read at all
// (an encrypted one: "encrypted"), and memberError() then tells why. A tar's
// hard link, a name with no data of its own, is onLink(path, target path).
// Returns "" when the archive was read to its end, else why not: a member
// that is corrupt in itself does not stop the archive, a break in the
// archive's own data does.
class ArchiveReader {
public:
    // Whether a second thread walks and decompresses the archive ahead of the
    // reader: by default only where the process may run on more than one core.
    enum class ReadAhead { OnSeveralCores, Always, Never };
    explicit ArchiveReader(ReadAhead readAhead = ReadAhead::OnSeveralCores) : readAhead_(readAhead) {}
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    using OnMember = std::function<void(const std::string& member, const BlockSource& source)>;
    using OnLink = std::function<void(const std::string& member, const std::string& target)>;
    std::string forEachMember(const std::string& path, const OnMember& onMember, const OnLink& onLink = {});
    const std::string& memberError() const { return memberError_; }
    // Whether the member's read failed where the archive's own data broke
    // off: forEachMember then ends with that same failure.
    bool brokeOff() const { return broken_; }

private:
    static ssize_t lend(void* context, const char** block);
    static ssize_t innerRead(struct archive* inner, void* context, const void** block);
    void close();
    void startMember();
    void endMember();
    bool nextBlock();
    std::size_t takeBlock(const char*& block);
    ArchiveWalkPiece nextPiece();
    struct archive* archive_ = nullptr;
    struct archive* inner_ = nullptr;  // the decompressor of a compressed member
    FileInput* input_ = nullptr;
    ReadAhead readAhead_;
    ArchiveWalk* walk_ = nullptr;
    ArchiveAhead* ahead_ = nullptr;  // the thread that walks the archive ahead, if one does
    std::vector<char> chunk_;      // the member's bytes at hand
    const char* block_ = nullptr;  // the member's bytes not yet handed on
    std::size_t left_ = 0;
    std::string head_;  // a member's first bytes, when its first block was too short to tell its kind
    bool memberEnded_ = false;
    bool innerEnded_ = false;  // a compressed member that holds no text
    bool broken_ = false;  // the archive's own data broke off
    std::string memberError_;
};
