#include "walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The kernel's record for one entry, as getdents64 fills the buffer with them.
struct KernelEntry {
    ino64_t inode;
    off64_t offset;
    unsigned short length;
    unsigned char type;
    char name[];
};

// Large enough that a directory of 100,000 logs lists in a few dozen calls.
constexpr std::size_t listingBuffer = 256 << 10;

}  // namespace

DirectoryListing::~DirectoryListing() {
    if (fd_ >= 0) ::close(fd_);
}

bool DirectoryListing::open(const std::string& directory) {
    if (fd_ >= 0) ::close(fd_);
    error_ = 0;
    ended_ = false;
    fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return false;
    // Disk and memory filesystems end a regular file's read short only at its
    // end; network and user-space ones (NFS, FUSE with direct I/O) may not.
    constexpr long localKinds[] = {
        0xEF53,      // ext2, ext3, ext4
        0x58465342,  // xfs
        0x9123683E,  // btrfs
        0x01021994,  // tmpfs
        0x794C7630,  // overlayfs
        0xF2F52010,  // f2fs
        0x2FC12FC1,  // zfs
    };
    struct statfs kind {};
    localFilesystem_ = false;
    if (fstatfs(fd_, &kind) == 0)
        for (const long local : localKinds)
            if (static_cast<long>(kind.f_type) == local) localFilesystem_ = true;
    return true;
}

bool DirectoryListing::next(std::vector<DirectoryEntry>& entries) {
    entries.clear();
    if (fd_ < 0 || ended_) return false;
    if (buffer_.empty()) buffer_.resize(listingBuffer);
    while (entries.empty()) {
        const long got = syscall(SYS_getdents64, fd_, buffer_.data(), buffer_.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error_ = errno;
            ended_ = true;
            return false;
        }
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const KernelEntry*>(buffer_.data() + at);
            at += entry->length;
            const std::string_view name(entry->name);
            if (name == "." || name == "..") continue;
            entries.push_back({name, entry->type});
        }
    }
    return true;
}

std::string entryPath(const std::string& directory, std::string_view name) {
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool walkEntries(const std::string& directory,
                 const std::function<void(const std::string& fullPath, const std::string& name)>& visit) {
    DirectoryListing listing;
    if (!listing.open(directory)) return false;
    std::vector<DirectoryEntry> entries;
    std::string path = !directory.empty() && directory.back() == '/' ? directory : directory + "/";
    const std::size_t base = path.size();
    std::string name;
    while (listing.next(entries))
        for (const DirectoryEntry& entry : entries) {
            name.assign(entry.name);
            path.resize(base);
            path += entry.name;
            visit(path, name);
        }
    return !listing.failed();
}
