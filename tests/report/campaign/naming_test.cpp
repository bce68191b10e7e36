// Where a campaign's logs name their instances: by their file names, or,
// when the names do not differ, by the nearest folder whose names do; SLURM's
// output names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "naming.hpp"
#include "parts.hpp"

TEST(InstanceNaming, LogsNamedAlikeAreNamedByTheNearestFolderThatDiffers) {
    const struct Case {
        std::vector<std::string> logs;  // relative paths, in byte order
        std::size_t level;
        std::vector<std::string> placed;  // per log: "instance family"
    } cases[] = {
        {{"php7/stdout.txt", "sat50/stdout.txt"}, 1, {"php7 ", "sat50 "}},
        {{"crafted/php7/stdout.txt", "random/sat50/stdout.txt"}, 1, {"php7 crafted", "sat50 random"}},
        {{"php7/run1/runsolver.solver", "sat50/run1/runsolver.solver"}, 2, {"php7 ", "sat50 "}},
        {{"fam/php7/run1/out.log", "fam/sat50/run1/out.log"}, 2, {"php7 fam", "sat50 fam"}},
        // A folder named after its formula is named as the formula's instance.
        {{"php7.cnf/slurm-100_1.out", "sat50.cnf.xz/slurm-100_2.out"}, 1, {"php7 ", "sat50 "}},
        {{"crafted/php7/slurm-100_1.out", "crafted/sat50/slurm-101.out.gz"}, 1, {"php7 crafted", "sat50 crafted"}},
        // SLURM's name never names the instance, even of one log.
        {{"php7/slurm-100_1.out"}, 1, {"php7 "}},
        {{"a/stdout.txt", "b/stdout.txt", "b/c/stdout.txt"}, 1, {"a ", "b ", "c b"}},
        // As before: names that differ, one log, a log with no folder at the level.
        {{"result_a.txt", "result_b.txt"}, 0, {"a ", "b "}},
        {{"x/result_a.txt", "y/result_b.txt"}, 0, {"a x", "b y"}},
        {{"php7/stdout.txt"}, 0, {"stdout php7"}},
        {{"a/stdout.txt", "stdout.txt"}, 0, {"stdout a", "stdout "}},
        {{"slurm-100_1.out", "slurm-100_2.out"}, 0, {"slurm-100_1 ", "slurm-100_2 "}},
        {{"same/x/out.txt", "same/x/y/out.txt"}, 1, {"x same", "y same"}},
    };
    for (const Case& c : cases) {
        const std::size_t level =
            instanceLevel(c.logs.size(), [&c](std::size_t i) -> std::string_view { return c.logs[i]; });
        EXPECT_EQ(level, c.level) << c.logs.front();
        for (std::size_t i = 0; i < c.logs.size(); ++i) {
            ::Run run;
            placeRun(c.logs[i], run, level);
            EXPECT_EQ(std::string(run.instance) + " " + std::string(run.family), c.placed[i]) << c.logs[i];
        }
    }
}

TEST(InstanceNaming, SlurmOutputNames) {
    for (const char* name : {"slurm-12.out", "slurm-12_3.out", "slurm-12_3.out.gz", "slurm-4242424_999.out"})
        EXPECT_TRUE(slurmName(name)) << name;
    for (const char* name : {"slurm-x.out", "slurm-.out", "slurm-1_.out", "slurm-_1.out", "slurm-12_3.txt",
                             "slurm-1_2_3.out", "myslurm-12.out", "slurm-12"})
        EXPECT_FALSE(slurmName(name)) << name;
}

// The one table of packing suffixes: a compression is taken off a log's or a
// formula's name, an archive's suffix off a campaign's; a name that is only a suffix is neither.
TEST(InstanceNaming, CompressionAndArchiveSuffixes) {
    struct Case {
        std::string name, lessCompression;
        bool archive;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"x.log.gz", "x.log", false, "x.log.gz"},   {"x.log.xz", "x.log", false, "x.log.xz"},
        {"x.cnf.bz2", "x.cnf", false, "x.cnf.bz2"}, {"x.zst", "x", false, "x.zst"},
        {"x.lzma", "x", false, "x.lzma"},           {"x.log", "x.log", false, "x.log"},
        {".gz", ".gz", false, ".gz"},               {"c.tar", "c.tar", true, "c"},
        {"c.tar.gz", "c.tar", true, "c"},           {"c.tgz", "c.tgz", true, "c"},
        {"c.tar.xz", "c.tar", true, "c"},           {"c.txz", "c.txz", true, "c"},
        {"c.tar.bz2", "c.tar", true, "c"},          {"c.tar.zst", "c.tar", true, "c"},
        {"c.zip", "c.zip", true, "c"},              {".tar", ".tar", false, ".tar"},
        {"c.tar.lzma", "c.tar", false, "c.tar.lzma"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutCompression(c.name), c.lessCompression) << c.name;
        EXPECT_EQ(archiveName(c.name), c.archive) << c.name;
        EXPECT_EQ(archiveLabel(c.name), c.label) << c.name;
    }
}
