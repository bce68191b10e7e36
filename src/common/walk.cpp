#include "walk.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>

bool walkEntries(const std::string& directory,
                 const std::function<void(const std::string& fullPath, const std::string& name)>& visit) {
    std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
    if (!listing) return false;
    const std::string base = !directory.empty() && directory.back() == '/' ? directory : directory + "/";
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(listing.get());
        if (entry == nullptr) return errno == 0;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        visit(base + name, name);
    }
}
