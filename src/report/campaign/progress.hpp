// The progress bar of a campaign read on a terminal.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <iostream>
#include <string>

// "reading logs [#####.....] 12/40" on a terminal, redrawn a few times a second.
class Progress {
public:
    Progress(bool shown, std::size_t total) : shown_(shown && total > 0 && isatty(STDERR_FILENO)), total_(total) {}
    void advance() {
        ++done_;
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (done_ != total_ && now - drawn_ < std::chrono::milliseconds(100)) return;
        drawn_ = now;
        constexpr std::size_t width = 30;
        const std::size_t filled = done_ * width / total_;
        std::cerr << "\rreading logs [" << std::string(filled, '#') << std::string(width - filled, '.') << "] " << done_
                  << '/' << total_ << std::flush;
    }
    // Clears the bar's line, so that a message starts a line of its own.
    void clear() {
        if (shown_) std::cerr << "\r\x1b[K" << std::flush;
    }
    ~Progress() { clear(); }

private:
    bool shown_;
    std::size_t total_, done_ = 0;
    std::chrono::steady_clock::time_point drawn_{};
};
