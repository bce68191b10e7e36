// The directory listing, batch by batch, against the C library's readdir, and
// the choice of input logs by name.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table.hpp"
#include "walk.hpp"

namespace {

// The defaulted comparison covers name and type, so comparing two lists checks both, and their
// order.
struct Listed {
    std::string name;
    unsigned char type;
    bool operator==(const Listed&) const = default;
};

// Gives the reference listing without the . and .. entries; a directory that cannot be opened
// gives an empty list.
std::vector<Listed> readdirOrder(const std::string& path) {
    std::vector<Listed> entries;
    DIR* listing = opendir(path.c_str());
    while (const dirent* entry = listing ? readdir(listing) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({name, entry->d_type});
    }
    if (listing) closedir(listing);
    return entries;
}

TEST(DirectoryListing, GivesReaddirsEntriesInItsOrderOverManyBatches) {
    char made[] = "/tmp/quorvex-listing-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string dir = made;
    // Long names: the listing takes several calls of the kernel.
    for (int i = 0; i < 3000; ++i)
        std::ofstream(dir + "/result_" + std::string(60, 'n') + std::to_string(i) + ".txt") << "s SATISFIABLE\n";
    // A subdirectory and a dangling symlink add entry types other than a regular file; neither may
    // be dropped or followed.
    ASSERT_EQ(mkdir((dir + "/result_sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/nonexistent", (dir + "/result_gone.txt").c_str()), 0);

    const std::vector<Listed> expected = readdirOrder(dir);
    // 3000 logs, the subdirectory and the symlink; this guards against comparing two short lists.
    ASSERT_EQ(expected.size(), 3002u);
    DirectoryListing listing;
    ASSERT_TRUE(listing.open(dir));
    std::vector<Listed> listed;
    std::vector<DirectoryEntry> batch;
    int batches = 0;
    while (listing.next(batch)) {
        ++batches;
        // Names are copied into strings because the next call is handed the same batch again.
        for (const DirectoryEntry& entry : batch) listed.push_back({std::string(entry.name), entry.type});
    }
    EXPECT_FALSE(listing.failed());
    // With a single batch the passage from one batch to the next would go untested.
    EXPECT_GT(batches, 1);
    EXPECT_EQ(listed, expected);

    // walkEntries over the same listing, with the directory as given, a trailing "/" or not.
    for (const std::string& given : {dir, dir + "/"}) {
        std::vector<std::string> paths, expectedPaths;
        // Expected paths are built from the form without the slash, so a trailing slash in the
        // given directory must not be doubled.
        for (const Listed& entry : expected) expectedPaths.push_back(dir + "/" + entry.name);
        EXPECT_TRUE(walkEntries(given, [&](const std::string& path, const std::string& name) {
            paths.push_back(path);
            // The path has to end in exactly the name passed beside it.
            EXPECT_EQ(path.substr(path.size() - name.size()), name);
        }));
        EXPECT_EQ(paths, expectedPaths);
        EXPECT_EQ(entryPath(given, "x"), dir + "/x");
    }
    std::filesystem::remove_all(dir);
}

TEST(DirectoryListing, NoDirectoryListsNothing) {
    // The first path does not exist; the second exists but is a file, so opening it as a directory
    // fails as well.
    for (const char* path : {"/nonexistent/dir", "/proc/self/status"}) {
        DirectoryListing listing;
        EXPECT_FALSE(listing.open(path)) << path;
        std::vector<DirectoryEntry> batch;
        // Asking for a batch after a failed open must report the end.
        EXPECT_FALSE(listing.next(batch)) << path;
        EXPECT_FALSE(walkEntries(path, [](const std::string&, const std::string&) {})) << path;
    }
}

TEST(BenchmarkName, MarkersAndTxtGoAsTheWalkRemovesThem) {
    struct Case {
        const char* entry;
        // Expected return value: true when the entry counts as an input log.
        bool log;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"result_a.txt", true, "a"},
        {"simp_a.txt", true, "a"},
        {"simp_result_a.txt", true, "simp_a"},
        {"result_simp_a.txt", true, "simp_a"},
        {"result_a.log", true, "a.log"},
        {"x_result_y.txt.bak", true, "x_y.bak"},
        {"result_a.txt.txt", true, "a.txt"},
        {".tresult_xt", true, ""},  // the marker's removal joins a ".txt"
        {"result_", true, ""},
        {"result_a.csv", false, ""},
        {"a.csv.result_", false, ""},
        {"notes.md", false, ""},
        {"resul_t.txt", false, ""},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(validFile(c.entry, name), c.log) << c.entry;
        // The name is compared for logs only; the empty names in the refused cases are
        // placeholders.
        if (c.log) {
            EXPECT_EQ(name, c.name) << c.entry;
        }
    }
}

}  // namespace
