// A small streaming XML reader for the result files of benchmarking tools:
// elements and their attributes, fed in blocks of any size. It holds one
// markup at a time (bounded) and the names of the open elements (bounded),
// so that neither a file's length nor a hostile attribute costs memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class XmlReader {
public:
    struct Attribute {
        std::string_view name, value;  // the value with its entities replaced
    };
    // What a document's elements say, in document order; depth 1 is the root.
    struct Handler {
        virtual ~Handler() = default;
        // False stops the reading; the handler says why with the reader's fail().
        virtual bool start(std::string_view name, const std::vector<Attribute>& attributes, std::size_t depth) = 0;
        virtual bool end(std::string_view name, std::size_t depth) = 0;
    };

    static constexpr std::size_t defaultMarkupLimit = 1 << 20;  // a tag, a comment, a declaration
    static constexpr std::size_t defaultDepthLimit = 256;

    explicit XmlReader(Handler& handler, std::size_t markupLimit = defaultMarkupLimit,
                       std::size_t depthLimit = defaultDepthLimit);
    // The next bytes of the document; false once it is not well-formed (error(), line()).
    bool feed(std::string_view bytes);
    // The document's end; false when it is empty or ends inside an element or a markup.
    bool finish();
    // Stops the reading with a message of the handler's, at the current line.
    bool fail(std::string message);
    const std::string& error() const { return error_; }
    // The line of the fault (from 1): where the markup it is in begins.
    long long line() const { return errorLine_; }
    // The line where the markup being handled begins.
    long long currentLine() const { return markupLine_; }

private:
    enum class Kind : unsigned char { None, Undecided, Element, Comment, CData, Instruction, Declaration };
    bool markupEnds(char c);
    bool markup();
    bool element(std::string_view text);
    bool decode(std::string_view raw, std::string& into);

    Handler& handler_;
    std::size_t markupLimit_, depthLimit_;
    std::string token_;  // the markup being read, "<" to ">"
    Kind kind_ = Kind::None;
    char quote_ = 0;
    int brackets_ = 0;
    std::vector<std::string> open_;  // names of the open elements
    std::vector<std::string> values_;  // decoded attribute values, reused
    std::vector<Attribute> attributes_;
    bool endsLine_ = false;  // the last byte fed ends a line
    bool rootSeen_ = false, rootClosed_ = false, failed_ = false;
    std::size_t fed_ = 0, bom_ = 0;  // bytes fed, and of them the byte order mark's
    long long line_ = 1, markupLine_ = 1, errorLine_ = 0;
    std::string error_;
};
