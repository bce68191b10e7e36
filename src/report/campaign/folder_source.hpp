// A campaign folder as a source of logs: its walk, every subdirectory read
// once, and the logs listed compactly in byte order with their side files.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "campaign.hpp"
#include "not_logs.hpp"

// A campaign's logs as listed, held compactly until each is read: the
// relative paths back to back under the one folder they lie in (a log's path
// is that folder and its relative path), the side files of the few logs that
// have any. A million logs take some tens of megabytes here.
class Listing {
public:
    // The folder every log's path starts with: the campaign directory and a slash.
    void start(std::string base) { base_ = std::move(base); }
    // regular: the listing or a stat said it is a regular file, on a local file system.
    void add(std::string_view path, std::string_view relative, bool regular) {
        if (!regular) unsure_.push_back(static_cast<std::uint32_t>(ends_.size()));
        // A path that is not the folder and the relative path (a lister of the tests' own) is kept whole.
        if (path.size() != base_.size() + relative.size() || !path.starts_with(base_) || !path.ends_with(relative))
            otherPaths_.emplace_back(static_cast<std::uint32_t>(ends_.size()), std::string(path));
        text_ += relative;
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::string path(std::size_t i) const {
        const std::size_t listed = at(i);
        if (!otherPaths_.empty()) {
            const auto other = std::lower_bound(otherPaths_.begin(), otherPaths_.end(), listed,
                                                [](const auto& entry, std::size_t index) { return entry.first < index; });
            if (other != otherPaths_.end() && other->first == listed) return other->second;
        }
        std::string path = base_;
        path += piece(listed);
        return path;
    }
    std::string_view relative(std::size_t i) const { return piece(at(i)); }
    // The place the i-th log in order was listed at (its position among the logs as listed).
    std::size_t listedAt(std::size_t i) const { return at(i); }
    // Known a regular file on a local file system, where a read shorter than asked for is its end.
    bool regular(std::size_t i) const { return !std::binary_search(unsure_.begin(), unsure_.end(), at(i)); }
    const std::vector<SidePath>& sides(std::size_t i) const {
        static const std::vector<SidePath> none;
        const auto at = std::lower_bound(sides_.begin(), sides_.end(), i,
                                         [](const auto& entry, std::size_t index) { return entry.first < index; });
        return at != sides_.end() && at->first == i ? at->second : none;
    }

    // Puts the logs in the order of their relative paths (byte order), joins
    // the side files to them and finds where their instances are named.
    void finish(std::vector<std::pair<std::string, SidePath>>& sides);
    // The level of the logs' paths that names their instances (naming.hpp's instanceLevel).
    std::size_t instanceLevel() const { return instanceLevel_; }

private:
    // Where the i-th log in order was listed.
    std::size_t at(std::size_t i) const { return order_.empty() ? i : order_[i]; }
    std::string_view piece(std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : ends_[k - 1];
        return std::string_view(text_).substr(start, ends_[k] - start);
    }
    std::string base_;
    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> order_;  // the listed logs in the order of their relative paths, once finished
    std::vector<std::pair<std::uint32_t, std::string>> otherPaths_;  // by the place listed
    std::vector<std::uint32_t> unsure_;  // the places listed of logs not known regular, in order
    std::vector<std::pair<std::size_t, std::vector<SidePath>>> sides_;  // by log, in its order
    std::size_t instanceLevel_ = 0;
};

// A log handed on as the walk lists it, before the listing is finished: its
// place listed (Listing::listedAt), its path, its relative path and whether
// it is known a regular file on a local file system. A log listed after a
// side file of its own directory is not handed on: its side files may still
// come, so it is left to be read once the listing is finished. A log handed
// on may still gain side files listed after it (Listing::sides tells).
using ListedLog = std::function<void(std::size_t listed, const std::string& path, std::string_view relative, bool regular)>;

// The logs under a campaign directory, as listLogs finds them, each handed to
// listed (when given) as it is listed.
int walkCampaign(const std::string& directory, const NotLogs& notLogs, Listing& logs, std::vector<std::string>& unlisted,
                 const Lister& list, const ListedLog& listed = {});
