// Streaming log input: reads a log in large blocks and hands on, as views into
// the block, only the lines that can hold one of a reader's keywords, so a
// log's size never costs memory and lines no rule can take cost almost nothing.
// Nor does a line's length: past a bound, the rest of a line is read over.
#pragma once

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct hs_database;
struct hs_scratch;

// Which lines a reader wants to see. Every line that holds one of the keywords
// or one of the trigger bytes is passed on; a filter with neither passes every
// line. Passing a line the parser then ignores is harmless, so a keyword may
// stand for several (e.g. "SATISFIABLE" for "UNSATISFIABLE").
class LineFilter {
public:
    LineFilter() = default;  // every line
    LineFilter(std::vector<std::string> keywords, std::string triggerBytes);

    // True also where the processor cannot run the literal search: then every
    // line is passed, which is slower but gives the same rows.
    bool passesEveryLine() const { return everyLine_; }

private:
    friend class LogReader;
    bool everyLine_ = true;
    std::shared_ptr<hs_database> database_;  // the keywords; none when there are none
    // Trigger bytes are searched apart: they may stand on nearly every line, and
    // a search that goes on from the end of each line it takes skips their repeats.
    std::string triggers_;
};

// An open log: opened on any thread, read on any.
class LogFile {
public:
    LogFile() = default;
    ~LogFile() { close(); }
    LogFile(LogFile&& other) noexcept : fd_(other.fd_), regular_(other.regular_) { other.fd_ = -1; }
    LogFile& operator=(LogFile&& other) noexcept;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // False with errno set when the path cannot be opened for reading.
    bool open(const std::string& path);
    // The same; an open that fails for want of descriptors is tried once more
    // after freeDescriptors (logs read in parallel hold descriptors that
    // one-at-a-time reading would not).
    bool open(const std::string& path, const std::function<void()>& freeDescriptors);
    // The entry name of the directory open as directoryFd; regular: the listing
    // said it is a regular file. False with errno set, as open.
    bool openAt(int directoryFd, const char* name, bool regular);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Known to be a regular file: a read shorter than asked for is its end.
    bool isRegular() const { return regular_; }

private:
    int fd_ = -1;
    bool regular_ = false;
};

// Logs opened by several threads at once hold descriptors that one-at-a-time
// reading would not. Through the gate, an open that fails for want of
// descriptors is tried again once no other log through it is open, so a run
// runs out exactly where reading one log at a time would.
class DescriptorGate {
public:
    // LogFile::openAt through the gate; a file opened so is closed with close.
    bool openAt(LogFile& file, int directoryFd, const char* name, bool regular);
    void close(LogFile& file);

private:
    void leave();
    std::atomic<long> holders_{0};  // opened through the gate and not yet closed, or about to be
    std::atomic<bool> alone_{false};  // an open waits for the others to close theirs
    std::mutex aloneMutex_;           // one such open at a time
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Where a reader's blocks come from besides a file: read(context, buffer,
// size) fills up to size bytes and returns how many, 0 at the end, or -1
// with errno set (a decompressor's output, an archive member's).
struct BlockSource {
    ssize_t (*read)(void* context, char* buffer, std::size_t size);
    void* context;
    // Set by a source that holds its bytes itself (a decompressor's output):
    // lend(context, &block) points block at its next bytes, valid until the
    // next call, and returns as read does. The lines are then views into its
    // blocks, and only a line that spans two of them is copied.
    ssize_t (*lend)(void* context, const char** block) = nullptr;
};

// What one thread reads logs with: a block buffer and search scratch, reused
// for every log it reads.
//
// A line is held whole only up to the line limit: of a longer one only the
// first lineLimit bytes are kept and handed on (and filtered) as the line,
// the rest of it is read over, and cutLines() counts it. So a reader holds at
// most the limit and a block, whatever a log holds: a gigabyte line, or a
// device that never ends a line. The default keeps whole any line a solver
// prints, its longest being a model's "v" lines and a simplifier's tables.
class LogReader {
public:
    static constexpr std::size_t defaultLineLimit = std::size_t{64} << 20;

    // The block size is the unit of reading; tests pick small ones to cut
    // lines at block ends, and small line limits (at least 1 byte).
    explicit LogReader(std::size_t blockSize = 128 << 10, std::size_t lineLimit = defaultLineLimit);
    ~LogReader();
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // Calls onLine(std::string_view), in file order, with every line the filter
    // passes: the text up to the next newline (a carriage return stays), the
    // last line also without one, at most the line limit's first bytes of it,
    // and passed when those pass. Reading ends at end of file or at the first
    // read error; the lines before the error are still passed. A view lasts
    // only for the call it is passed to.
    // Returns 0 when reading reached the end of the file, else the errno of the
    // read that failed. A directory counts as an empty file (its read fails
    // with EISDIR), so an entry that opens but holds no text is no error.
    template <typename OnLine>
    int forEachLine(const LogFile& file, const LineFilter& filter, OnLine&& onLine) {
        if (!file.isOpen()) return EBADF;
        return forEachLine(fileSource(file), filter, onLine, true, file.isRegular());
    }
    // The same over a block source.
    template <typename OnLine>
    int forEachLine(const BlockSource& source, const LineFilter& filter, OnLine&& onLine) {
        return forEachLine(source, filter, onLine, false, false);
    }
    // The same, but the filter is chosen anew after each line passed:
    // choose() gives the filter of the lines after it, nullptr for every line.
    // For a reader whose first lines count by their place in the log, and who
    // needs fewer keywords once it knows what it reads.
    template <typename OnLine, typename Choose>
    int forEachLineChosen(const LogFile& file, OnLine&& onLine, Choose&& choose) {
        if (!file.isOpen()) return EBADF;
        return forEachLineChosen(fileSource(file), onLine, true, file.isRegular(), choose);
    }
    template <typename OnLine, typename Choose>
    int forEachLineChosen(const BlockSource& source, OnLine&& onLine, Choose&& choose) {
        return forEachLineChosen(source, onLine, false, false, choose);
    }
    // Bytes the last forEachLine read.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // Lines of the last forEachLine longer than the line limit, passed or not:
    // each was handed on cut to the limit, if at all.
    std::uint64_t cutLines() const { return cutLines_; }
    // The last forEachLine's text ended inside a line, without its newline:
    // how a program's output looks when it is killed with part of it unwritten.
    bool endedInsideLine() const { return lastByte_ != '\n' && bytesRead_ > 0; }
    std::size_t lineLimit() const { return lineLimit_; }

private:
    // fromFile: the source reads a file. shortReadEnds: a read shorter than
    // asked for is the end (a regular file), which spares a small log its second read.
    template <typename OnLine>
    int forEachLine(const BlockSource& source, const LineFilter& filter, OnLine&& onLine, bool fromFile,
                    bool shortReadEnds) {
        start(filter);
        fromFile_ = fromFile;
        shortReadEnds_ = shortReadEnds;
        std::string_view block;
        while (source.lend != nullptr ? nextLentBlock(source, block) : nextBlock(source, block)) {
            selectLines(filter, block, true);
            for (const Span& span : lines_) onLine(block.substr(span.start, span.length));
        }
        finish();
        return readError_;
    }

    template <typename OnLine, typename Choose>
    int forEachLineChosen(const BlockSource& source, OnLine&& onLine, bool fromFile, bool shortReadEnds,
                          Choose&& choose) {
        const LineFilter* filter = choose();
        start(filter != nullptr ? *filter : everyLineFilter());
        fromFile_ = fromFile;
        shortReadEnds_ = shortReadEnds;
        std::string_view block;
        while (source.lend != nullptr ? nextLentBlock(source, block) : nextBlock(source, block)) {
            // When a line changes the filter, the rest of the block is selected again with the new one.
            for (std::size_t from = 0; from < block.size();) {
                const std::string_view rest = block.substr(from);
                // A cut line is counted once, when its block is first selected.
                selectLines(filter != nullptr ? *filter : everyLineFilter(), rest, from == 0);
                from = block.size();
                for (const Span& span : lines_) {
                    onLine(rest.substr(span.start, span.length));
                    const LineFilter* next = choose();
                    if (next == filter) continue;
                    filter = next;
                    if (filter != nullptr) fitScratch(*filter);
                    from = block.size() - rest.size() + lineEnd(rest, span.start + span.length) + 1;
                    break;
                }
            }
        }
        finish();
        return readError_;
    }

    // Only a block longer than the limit can hold a line that is.
    void selectLines(const LineFilter& filter, std::string_view block, bool countCuts) {
        if (block.size() > lineLimit_)
            selectCut(filter, block, countCuts);
        else
            select(filter, block);
    }
    // Where the line that holds at (or starts there) ends: its newline, or the block's end.
    static std::size_t lineEnd(std::string_view block, std::size_t at);
    static const LineFilter& everyLineFilter();

    struct Span {
        std::size_t start, length;
    };
    static BlockSource fileSource(const LogFile& file);
    void start(const LineFilter& filter);
    // Grows the search scratch for the filter's keywords.
    void fitScratch(const LineFilter& filter);
    // The next run of whole lines (the last line of the log may lack its
    // newline, a line longer than the limit is there cut to it); false at the end.
    bool nextBlock(const BlockSource& source, std::string_view& block);
    // Room for the line held from begin_: doubled, up to the limit and a block
    // beyond it, which is at once when the line is past the limit.
    void grow(bool cutting);
    // The same over a lending source.
    bool nextLentBlock(const BlockSource& source, std::string_view& block);
    // Appends to the line carried between lent blocks, up to the limit.
    void carry(const char* from, std::size_t length);
    // Takes the outcome of a read or lend (EINTR retried before): true when
    // it gave bytes, counted; else reading has ended, at the end or on an error.
    bool gave(ssize_t got);
    // Fills lines_ with the lines of the block the filter passes.
    void select(const LineFilter& filter, std::string_view block);
    // The same for a block that may hold lines longer than the limit: each is
    // cut, counted, and filtered on what is kept of it.
    void selectCut(const LineFilter& filter, std::string_view block, bool countCuts);
    bool passes(const LineFilter& filter, std::string_view line);
    void finish();
    void selectKeywords(const LineFilter& filter, std::string_view block, std::vector<Span>& spans);

    std::size_t blockSize_, lineLimit_;
    void fitBuffer(std::size_t size);

    // Grown with realloc, which moves a large buffer's pages rather than
    // copying them into a second one, and never cleared: a line near the limit
    // costs the limit, not twice it.
    class Buffer {
    public:
        Buffer() = default;
        ~Buffer() { release(); }
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;
        char* data() { return data_; }
        std::size_t size() const { return size_; }
        void resize(std::size_t size);  // keeps the bytes both sizes hold
        void release();

    private:
        char* data_ = nullptr;
        std::size_t size_ = 0;
    };
    // Reads land whole and page-aligned at readAt_, behind room for the part of
    // a line carried over from the block before: the kernel copies aligned
    // blocks markedly faster. A lending source's reader keeps there, from its
    // start, the line it carries between lent blocks.
    Buffer buffer_;
    std::size_t readAt_ = 0;
    std::size_t begin_ = 0, end_ = 0;  // the bytes held
    std::size_t consumed_ = 0;         // held bytes before this were handed on
    bool ended_ = false;
    bool fromFile_ = false, shortReadEnds_ = false;
    std::uint64_t bytesRead_ = 0, cutLines_ = 0;
    char lastByte_ = '\n';  // the last byte read or lent
    int readError_ = 0;  // the errno that ended reading; 0 at end of file
    // A lending source's block not yet handed on, and the line begun in an
    // earlier block (handed on already when carryGiven_; past the limit when carryCut_).
    const char* lent_ = nullptr;
    std::size_t lentLeft_ = 0;
    std::size_t carried_ = 0;
    bool carryGiven_ = false, carryCut_ = false;
    std::vector<Span> lines_, keywordLines_, triggerLines_;
    hs_scratch* scratch_ = nullptr;
    // The databases the scratch was grown for, held so that none is freed and its address reused.
    std::vector<std::shared_ptr<hs_database>> scratchFor_;
};

// One log at a time on one thread: a file and a reader together.
class LogInput {
public:
    explicit LogInput(std::size_t blockSize = 128 << 10, std::size_t lineLimit = LogReader::defaultLineLimit)
        : reader_(blockSize, lineLimit) {}
    bool open(const std::string& path) { return file_.open(path); }
    void close() { file_.close(); }
    bool isOpen() const { return file_.isOpen(); }
    LogFile& file() { return file_; }
    LogReader& reader() { return reader_; }
    template <typename OnLine>
    int forEachLine(const LineFilter& filter, OnLine&& onLine) {
        return reader_.forEachLine(file_, filter, onLine);
    }

private:
    LogFile file_;
    LogReader reader_;
};
