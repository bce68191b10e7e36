// A log's compression is told by its first bytes, so its name need not say
// it; libarchive's raw format hands on a compressed log's text.
#include "archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "channel.hpp"
#include "pipeline.hpp"

namespace {

// What one read of the file asks for: whole pages into a page-aligned buffer,
// which the kernel copies markedly faster than into malloc's offset ones.
constexpr std::size_t archiveBlock = 1 << 20;
constexpr std::size_t logBlock = 128 << 10;
constexpr std::size_t pageSize = 4096;
// The most bytes the compressors' signatures take.
constexpr std::size_t magicSize = 6;

std::string archiveError(struct archive* archive) {
    const char* text = archive_error_string(archive);
    return text != nullptr ? text : "archive error";
}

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
    char head[magicSize] = {};
    const ssize_t got = pread(fd, head, sizeof head, 0);
    return got > 0 ? compressionOf(std::string_view(head, static_cast<std::size_t>(got))) : ARCHIVE_FILTER_NONE;
}

}  // namespace

// A file as libarchive's input: its own reads, into its own aligned buffer.
// A thread's block for its compressed logs, one after another: a block this
// size is mapped on its own, and freed it would be faulted in anew for each log.
struct SpareBlock {
    char* buffer = nullptr;
    bool lent = false;
    ~SpareBlock() { std::free(buffer); }
};
thread_local SpareBlock spareLogBlock;

struct FileInput {
    int fd = -1;
    bool ownsFd = false;
    char* buffer = nullptr;
    std::size_t size = 0;
    SpareBlock* spare = nullptr;  // the thread's block, lent to this input

    // useSpare: made and ended on one thread, as a log's decompressor is.
    FileInput(int descriptor, bool owns, std::size_t bytes, bool useSpare = false)
        : fd(descriptor), ownsFd(owns), size(bytes) {
        if (useSpare && bytes == logBlock && !spareLogBlock.lent) {
            if (spareLogBlock.buffer == nullptr)
                spareLogBlock.buffer = static_cast<char*>(std::aligned_alloc(pageSize, bytes));
            if (spareLogBlock.buffer != nullptr) {
                spare = &spareLogBlock;
                spare->lent = true;
                buffer = spare->buffer;
                return;
            }
        }
        buffer = static_cast<char*>(std::aligned_alloc(pageSize, bytes));
    }
    ~FileInput() {
        if (spare != nullptr)
            spare->lent = false;
        else
            std::free(buffer);
        if (ownsFd && fd >= 0) close(fd);
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    static la_ssize_t read(struct archive* archive, void* context, const void** block) {
        auto& self = *static_cast<FileInput*>(context);
        for (;;) {
            const ssize_t got = ::read(self.fd, self.buffer, self.size);
            if (got >= 0) {
                *block = self.buffer;
                return got;
            }
            if (errno == EINTR) continue;
            archive_set_error(archive, errno, "%s", std::strerror(errno));
            return -1;
        }
    }
    // Members that are not logs are passed over, in whole blocks so that reads stay aligned.
    static la_int64_t skip(struct archive*, void* context, la_int64_t request) {
        auto& self = *static_cast<FileInput*>(context);
        const la_int64_t whole = request / static_cast<la_int64_t>(self.size) * static_cast<la_int64_t>(self.size);
        if (whole <= 0 || lseek(self.fd, static_cast<off_t>(whole), SEEK_CUR) < 0) return 0;
        return whole;
    }
};

namespace {

// Opens the archive on the file; false, with the archive's error set, when it cannot.
bool openInput(struct archive* archive, FileInput& input, bool seekable) {
    if (input.buffer == nullptr) {
        archive_set_error(archive, ENOMEM, "%s", std::strerror(ENOMEM));
        return false;
    }
    archive_read_set_callback_data(archive, &input);
    archive_read_set_read_callback(archive, FileInput::read);
    if (seekable) archive_read_set_skip_callback(archive, FileInput::skip);
    return archive_read_open1(archive) == ARCHIVE_OK;
}

}  // namespace

bool compressedStart(std::string_view head) { return compressionOf(head) != ARCHIVE_FILTER_NONE; }

bool compressedFile(int fd) { return compressionOf(fd) != ARCHIVE_FILTER_NONE; }

Decompressor::~Decompressor() {
    if (archive_ != nullptr) archive_read_free(archive_);
    delete input_;
}

namespace {

// Opens a compressed text: only the compression its first bytes name (the text
// inside is the log's as it stands, even where it looks to libarchive's guesses
// like another), raw. False, with the archive's error, when it cannot be read;
// ended when it holds no text at all (an empty log compressed: no fault).
bool openCompressed(struct archive* archive, int compression, const std::function<bool()>& open, bool& ended) {
    ended = false;
    if (archive_read_append_filter(archive, compression) != ARCHIVE_OK) return false;
    archive_read_support_format_raw(archive);
    archive_read_support_format_empty(archive);
    // A stream that breaks off before its first text (a truncated one) leaves
    // its message, even where the empty format then claims it.
    if (!open() || archive_error_string(archive) != nullptr) return false;
    struct archive_entry* entry = nullptr;
    const int header = archive_read_next_header(archive, &entry);
    if (header == ARCHIVE_EOF) {
        ended = true;
        return true;
    }
    return header == ARCHIVE_OK;
}

}  // namespace

bool Decompressor::open(int fd) {
    archive_ = archive_read_new();
    input_ = new FileInput(fd, false, logBlock, true);
    bool ended = false;
    if (!openCompressed(archive_, compressionOf(fd), [&] { return openInput(archive_, *input_, false); }, ended)) {
        error_ = archiveError(archive_);
        return false;
    }
    if (ended) {
        archive_read_free(archive_);
        archive_ = nullptr;  // lend() then gives the end at once
    }
    return true;
}

namespace {

// The next block of a raw-format archive's text, lent from libarchive: 0 at
// its end, -1 on an error (the archive's error set; failed then tells whether
// libarchive can go on to the next entry, ARCHIVE_FAILED, rather than not).
la_ssize_t lendData(struct archive* archive, const char** block, bool* failed = nullptr) {
    for (;;) {
        const void* data = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(archive, &data, &size, &offset);
        if (status == ARCHIVE_EOF) return 0;
        if (status < ARCHIVE_WARN || status == ARCHIVE_RETRY) {
            if (failed != nullptr) *failed = status == ARCHIVE_FAILED;
            return -1;
        }
        if (size == 0) continue;
        *block = static_cast<const char*>(data);
        return static_cast<la_ssize_t>(size);
    }
}

}  // namespace

ssize_t Decompressor::lend(void* context, const char** block) {
    auto& self = *static_cast<Decompressor*>(context);
    if (self.archive_ == nullptr) return 0;
    const la_ssize_t got = lendData(self.archive_, block);
    if (got >= 0) return got;
    self.error_ = archiveError(self.archive_);
    errno = EIO;
    return -1;
}

// The archive's members and their bytes in archive order, one piece at a
// time; a piece's bytes are libarchive's, valid until the next piece. A
// member's data ends in End, Unreadable (the member's own fault: the walk
// goes on) or Broken (the archive's: it cannot).
struct ArchiveWalkPiece {
    enum Kind { Member, Data, End, Unreadable, Broken, Link, Finished, Failed } kind;
    std::string text;  // Member, Link: its path; Unreadable, Broken, Failed: why
    const char* bytes = nullptr;
    std::size_t size = 0;
    std::string target{};  // Link: the path of the member it names
};

struct ArchiveWalk {
    using Piece = ArchiveWalkPiece;

    struct archive* archive = nullptr;
    bool inMember = false;
    std::string refused;  // why the member's data is not read at all
    std::optional<Piece> last;  // the piece that ended the walk, given again if asked
    // A damaged header is skipped to the next one that reads (libarchive's
    // retry), but never silently: the first such damage is the outcome.
    std::string damaged;

    Piece next() {
        if (last) return *last;
        if (inMember) {
            if (!refused.empty()) {
                // Its data is passed over by the next header's read.
                inMember = false;
                return {Piece::Unreadable, std::move(refused)};
            }
            // A sparse member's holes are left out: a log has none.
            const char* bytes = nullptr;
            bool failed = false;
            const la_ssize_t got = lendData(archive, &bytes, &failed);
            if (got < 0 && failed) {
                // libarchive cannot give this member (say, a zip method it lacks) but goes on to the next.
                inMember = false;
                return {Piece::Unreadable, archiveError(archive)};
            }
            if (got < 0) return end({Piece::Broken, archiveError(archive)});
            if (got == 0) {
                inMember = false;
                return {Piece::End, ""};
            }
            return {Piece::Data, "", bytes, static_cast<std::size_t>(got)};
        }
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int status = archive_read_next_header(archive, &entry);
            if (status == ARCHIVE_EOF) return end({damaged.empty() ? Piece::Finished : Piece::Failed, damaged});
            if (status == ARCHIVE_FATAL) return end({Piece::Failed, archiveError(archive)});
            if (status == ARCHIVE_RETRY) {
                if (damaged.empty()) damaged = archiveError(archive);
                continue;
            }
            const char* name = archive_entry_pathname(entry);
            if (name == nullptr) continue;
            // A tar's second name of a file: a header with no data that names the first.
            const char* target = archive_entry_hardlink(entry);
            if (target != nullptr && archive_entry_size(entry) == 0) return {Piece::Link, name, nullptr, 0, target};
            if (archive_entry_filetype(entry) != AE_IFREG) continue;
            // Only a zip's members can be encrypted among the kinds read (tar has no
            // encryption); without a passphrase their data is never read.
            if (archive_entry_is_encrypted(entry)) refused = "encrypted";
            inMember = true;
            return {Piece::Member, name};
        }
    }

private:
    Piece end(Piece piece) {
        last = piece;
        return piece;
    }
};

// The archive read ahead on a thread of its own: libarchive decompresses and
// walks the archive there while the caller reads the members' lines, so that
// on two cores an archive costs about as long as the slower of the two. The
// caller sees the same pieces as from the walk itself, their bytes copied
// into chunks that go round between a full and a free channel. On one core
// the thread would only add copies and switches, so there the walk is read
// directly.
struct ArchiveAhead {
    struct Piece {
        ArchiveWalk::Piece::Kind kind = ArchiveWalk::Piece::Failed;
        std::string text;
        std::vector<char> data;
        std::string target{};
    };
    static constexpr std::size_t chunk = 256 << 10;
    static constexpr std::size_t inFlight = 16;  // pieces queued: a few MB at most

    Channel<Piece> full{inFlight};
    Channel<std::vector<char>> free{inFlight};
    std::thread thread;

    ArchiveAhead() {
        // Sized at first use: a small archive touches one chunk, not all of them.
        for (std::size_t i = 0; i < inFlight; ++i) free.push({});
    }
    // The reader's side: the next piece, and the chunk it no longer needs.
    Piece pop() {
        Piece piece;
        full.pop(piece);  // the walk always ends in a piece that ends the thread
        return piece;
    }
    void giveBack(std::vector<char>&& data) {
        if (data.capacity() > 0) free.push(std::move(data));
    }
    void halt() {
        full.close();
        free.close();
        if (thread.joinable()) thread.join();
    }

    void run(ArchiveWalk& walk) {
        using Kind = ArchiveWalk::Piece::Kind;
        std::vector<char> data;
        for (;;) {
            ArchiveWalk::Piece piece = walk.next();
            if (piece.kind == Kind::Data) {
                const char* bytes = piece.bytes;
                std::size_t size = piece.size;
                while (size > 0) {
                    if (data.capacity() == 0) {
                        if (!free.pop(data)) return;
                        data.clear();
                        data.reserve(chunk);
                    }
                    const std::size_t n = std::min(size, chunk - data.size());
                    data.insert(data.end(), bytes, bytes + n);
                    bytes += n;
                    size -= n;
                    if (data.size() == chunk && !full.push({Kind::Data, "", std::move(data), ""})) return;
                }
                continue;
            }
            if (!data.empty() && !full.push({Kind::Data, "", std::move(data), ""})) return;
            if (!full.push({piece.kind, std::move(piece.text), {}, std::move(piece.target)})) return;
            if (piece.kind == Kind::Broken || piece.kind == Kind::Finished || piece.kind == Kind::Failed) return;
        }
    }
};

namespace {

bool severalCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 1;
}

}  // namespace

ArchiveReader::~ArchiveReader() { close(); }

void ArchiveReader::close() {
    if (ahead_ != nullptr) ahead_->halt();  // before the archive is freed
    delete ahead_;
    ahead_ = nullptr;
    delete walk_;
    walk_ = nullptr;
    endMember();
    if (archive_ != nullptr) archive_read_free(archive_);
    archive_ = nullptr;
    delete input_;
    input_ = nullptr;
}

void ArchiveReader::endMember() {
    if (inner_ != nullptr) archive_read_free(inner_);
    inner_ = nullptr;
    innerEnded_ = false;
}

// The next piece of the walk, read ahead or not.
ArchiveWalk::Piece ArchiveReader::nextPiece() {
    if (ahead_ == nullptr) return walk_->next();
    ArchiveAhead::Piece piece = ahead_->pop();
    if (piece.kind != ArchiveWalk::Piece::Data)
        return {piece.kind, std::move(piece.text), nullptr, 0, std::move(piece.target)};
    ahead_->giveBack(std::move(chunk_));
    chunk_ = std::move(piece.data);
    return {piece.kind, "", chunk_.data(), chunk_.size()};
}

// The member's next block of the archive's own data, as the walk hands it.
// False at the member's end or when the archive breaks there (memberError_, broken_).
bool ArchiveReader::nextBlock() {
    while (left_ == 0 && !memberEnded_) {
        ArchiveWalk::Piece piece = nextPiece();
        if (piece.kind == ArchiveWalk::Piece::Data) {
            block_ = piece.bytes;
            left_ = piece.size;
        } else {
            memberEnded_ = true;
            if (piece.kind == ArchiveWalk::Piece::Broken || piece.kind == ArchiveWalk::Piece::Unreadable) {
                memberError_ = std::move(piece.text);
                broken_ = piece.kind == ArchiveWalk::Piece::Broken;
            }
        }
    }
    return left_ > 0;
}

// The first bytes of a member, to tell a compressed one: a block of libarchive's
// when it holds them all, else gathered into head_.
void ArchiveReader::startMember() {
    endMember();
    memberError_.clear();
    memberEnded_ = false;
    left_ = 0;
    head_.clear();
    while (nextBlock()) {
        if (head_.empty() && left_ >= magicSize) break;
        head_.append(block_, left_);
        left_ = 0;
        if (head_.size() >= magicSize) break;
    }
    if (!head_.empty()) {
        block_ = head_.data();
        left_ = head_.size();
    }
    const int compression = compressionOf(std::string_view(block_, std::min(left_, magicSize)));
    if (!memberError_.empty() || compression == ARCHIVE_FILTER_NONE) return;
    // A compressed log inside the archive: decompressed from the member's blocks as they come.
    inner_ = archive_read_new();
    bool ended = false;
    const auto open = [this] {
        archive_read_set_callback_data(inner_, this);
        archive_read_set_read_callback(inner_, innerRead);
        return archive_read_open1(inner_) == ARCHIVE_OK;
    };
    if (!openCompressed(inner_, compression, open, ended)) {
        if (memberError_.empty()) memberError_ = archiveError(inner_);
    } else if (ended) {
        innerEnded_ = true;
    }
}

ssize_t ArchiveReader::innerRead(struct archive* inner, void* context, const void** block) {
    auto& self = *static_cast<ArchiveReader*>(context);
    const char* bytes = nullptr;
    const std::size_t size = self.takeBlock(bytes);
    if (size == 0 && self.broken_) {
        archive_set_error(inner, EIO, "%s", self.memberError_.c_str());
        return -1;
    }
    *block = bytes;
    return static_cast<la_ssize_t>(size);
}

// The member's next block whole: its size, 0 at the member's end or where the archive broke.
std::size_t ArchiveReader::takeBlock(const char*& block) {
    if (!nextBlock()) return 0;
    block = block_;
    const std::size_t size = left_;
    left_ = 0;
    return size;
}

ssize_t ArchiveReader::lend(void* context, const char** block) {
    auto& self = *static_cast<ArchiveReader*>(context);
    if (self.innerEnded_) return 0;
    if (self.inner_ != nullptr && self.memberError_.empty()) {
        const la_ssize_t got = lendData(self.inner_, block);
        if (got >= 0) return got;
        // The archive's own break says more than the decompressor that it starved.
        if (self.memberError_.empty()) self.memberError_ = archiveError(self.inner_);
    }
    if (!self.memberError_.empty()) {
        errno = EIO;
        return -1;
    }
    const std::size_t size = self.takeBlock(*block);
    if (size == 0 && !self.memberError_.empty()) {
        errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

std::string ArchiveReader::forEachMember(const std::string& path, const OnMember& onMember, const OnLink& onLink) {
    close();
    broken_ = false;
    archive_ = archive_read_new();
    archive_read_support_filter_all(archive_);
    archive_read_support_format_tar(archive_);
    archive_read_support_format_gnutar(archive_);
    archive_read_support_format_zip_streamable(archive_);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    input_ = new FileInput(fd, true, archiveBlock);
    if (!openInput(archive_, *input_, true)) return archiveError(archive_);
    BlockSource source{nullptr, this, lend};
    walk_ = new ArchiveWalk;
    walk_->archive = archive_;
    if (readAhead_ == ReadAhead::Always || (readAhead_ == ReadAhead::OnSeveralCores && severalCores())) {
        ahead_ = new ArchiveAhead;
        if (!startThread(ahead_->thread, [this] { ahead_->run(*walk_); })) {
            // No thread to be had (a limit on threads or memory): the walk is read here, as on one core.
            delete ahead_;
            ahead_ = nullptr;
        }
    }
    const auto outcome = [this](std::string why) {
        close();
        return why;
    };
    for (;;) {
        ArchiveWalk::Piece piece = nextPiece();
        if (piece.kind == ArchiveWalk::Piece::Finished) return outcome("");
        if (piece.kind == ArchiveWalk::Piece::Failed) return outcome(piece.text);
        if (piece.kind == ArchiveWalk::Piece::Link) {
            if (onLink) onLink(piece.text, piece.target);
            continue;
        }
        if (piece.kind != ArchiveWalk::Piece::Member) continue;
        startMember();
        onMember(piece.text, source);
        endMember();
        // What the caller left unread of the member.
        while (nextBlock()) left_ = 0;
        // The archive cannot be read past a break in its own data; a compressed member's fault is the member's.
        if (broken_) return outcome(memberError_);
    }
}
