// A campaign folder as a source of logs: its walk, every subdirectory read
// once, and the logs listed compactly in byte order with their side files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "campaign.hpp"
#include "not_logs.hpp"

// A campaign's logs as listed, held compactly until each is read: the paths
// and relative paths back to back, the side files of the few logs that have any.
class Listing {
public:
    void add(std::string_view path, std::string_view relative) {
        text_ += path;
        ends_.push_back(text_.size());
        text_ += relative;
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size() / 2; }
    std::string_view path(std::size_t i) const { return piece(2 * at(i)); }
    std::string_view relative(std::size_t i) const { return piece(2 * at(i) + 1); }
    const std::vector<SidePath>& sides(std::size_t i) const {
        static const std::vector<SidePath> none;
        const auto at = std::lower_bound(sides_.begin(), sides_.end(), i,
                                         [](const auto& entry, std::size_t index) { return entry.first < index; });
        return at != sides_.end() && at->first == i ? at->second : none;
    }

    // Puts the logs in the order of their relative paths (byte order) and joins the side files to them.
    void finish(std::vector<std::pair<std::string, SidePath>>& sides);

private:
    // Where the i-th log in order was listed.
    std::size_t at(std::size_t i) const { return order_.empty() ? i : order_[i]; }
    std::string_view piece(std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : ends_[k - 1];
        return std::string_view(text_).substr(start, ends_[k] - start);
    }
    std::string text_;
    std::vector<std::size_t> ends_;
    std::vector<std::uint32_t> order_;  // the listed logs in the order of their relative paths, once finished
    std::vector<std::pair<std::size_t, std::vector<SidePath>>> sides_;  // by log, in its order
};

// The logs under a campaign directory, as listLogs finds them.
int walkCampaign(const std::string& directory, const NotLogs& notLogs, Listing& logs, std::vector<std::string>& unlisted,
                 const Lister& list);
