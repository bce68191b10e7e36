// The streaming XML reader: the same elements whatever the blocks it is fed
// in, entities and the markups it passes over, and each fault named with its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.hpp"
#include "xml_reader.hpp"

namespace {

struct Recorder : XmlReader::Handler {
    std::vector<std::string> events;
    bool start(std::string_view name, const std::vector<XmlReader::Attribute>& attributes, std::size_t depth) override {
        std::string event = std::to_string(depth);
        event += '<';
        event += name;
        for (const auto& a : attributes) {
            event += ' ';
            event += a.name;
            event += "=[";
            event += a.value;
            event += ']';
        }
        events.push_back(event);
        return true;
    }
    bool end(std::string_view name, std::size_t depth) override {
        events.push_back(std::to_string(depth) + "/" + std::string(name));
        return true;
    }
};

// The events of the text fed in blocks of the size; "error LINE: MESSAGE" last on a fault.
std::vector<std::string> read(const std::string& text, std::size_t block, std::size_t markupLimit = 1 << 20) {
    Recorder recorder;
    XmlReader reader(recorder, markupLimit, 4);
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size(); at += block)
        ok = reader.feed(std::string_view(text).substr(at, block));
    if (ok) ok = reader.finish();
    if (!ok) recorder.events.push_back("error " + std::to_string(reader.line()) + ": " + reader.error());
    return recorder.events;
}

}  // namespace

TEST(XmlReader, TheSameElementsInBlocksOfAnySize) {
    const std::string sample = readFile(std::string(REPORT_FIXTURES_DIR) + "/benchexec/mathsat.2015-05-27_1004.results.xml");
    const std::vector<std::string> whole = read(sample, sample.size());
    ASSERT_EQ(whole.size(), 2u * (1 + 1 + 3 + 1 + 3 + 4 * 7 + 2));  // result, columns, systeminfo, runs, totals
    EXPECT_EQ(whole.front(), "1<result benchmarkname=[mathsat] cpuCores=[1] date=[2015-05-27 10:04:55 CEST] "
                             "memlimit=[100 MB] options=[] timelimit=[10 s] tool=[MathSAT] "
                             "toolmodule=[benchexec.tools.mathsat] version=[5.3.5]");
    EXPECT_EQ(whole[18], "3<column title=[status] value=[unsat]");
    for (const std::size_t block : {1, 2, 3, 7, 64, 1000}) EXPECT_EQ(read(sample, block), whole) << block;

    // What a result may also hold: a byte order mark, a declaration with its
    // own subset, comments, a processing instruction, character data,
    // entities, single quotes, '>' and a line break inside a value.
    const std::string other =
        "\xEF\xBB\xBF<?xml version='1.0'?>\n<!DOCTYPE result [ <!ENTITY x \"y>\"> ]>\n<!-- a > b -->\n"
        "<result a='1 &amp; 2' b=\"&lt;&#65;&#x42;&gt;&quot;&apos;\" c='x>y\nz'>"
        "<![CDATA[ <run> ]]><?pi </run> ?>text &amp; more<run/></result >\n<!-- done -->\n";
    const std::vector<std::string> expected = {"1<result a=[1 & 2] b=[<AB>\"'] c=[x>y z]", "2<run", "2/run",
                                               "1/result"};
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, std::size_t{5}, other.size()}) EXPECT_EQ(read(other, block), expected) << block;
}

TEST(XmlReader, FaultsAreNamedWithTheirLine) {
    const struct Case {
        const char* text;
        const char* last;  // the last event: the fault
    } cases[] = {
        {"", "error 1: no element"},
        {"  \n ", "error 2: no element"},
        {"<a>\n<b>\n</a>", "error 3: </a> closes <b>"},
        {"<a>\n</a>\n</a>", "error 3: </a> closes no element"},
        {"<a/>\n<b/>", "error 2: a second root element <b>"},
        {"<a>\n<b>", "error 2: the file ends inside <b>"},
        {"<a>\n<b>\n", "error 2: the file ends inside <b>"},
        {"<a>\n<b x='1", "error 2: the file ends inside a markup"},
        {"<a>\n<!-- x", "error 2: the file ends inside a markup"},
        {"<a/>\nx", "error 2: text outside the root element"},
        {"x<a/>", "error 1: text outside the root element"},
        {"<a>\n<b\nx=\"1\" x='2'/></a>", "error 2: attribute x twice in <b>"},
        {"<a x=1/>", "error 1: the value of attribute x is not quoted"},
        {"<a x/>", "error 1: attribute x has no value"},
        {"<a x='1'y='2'/>", "error 1: 'y' in <a> is no attribute"},
        {"<a x='&nbsp;'/>", "error 1: unknown entity &nbsp;"},
        {"<a x='&#0;'/>", "error 1: &#0; is no character"},
        {"<a x='&#xD800;'/>", "error 1: &#xD800; is no character"},
        {"<a x='a & b'/>", "error 1: '&' that begins no entity in an attribute value"},
        {"<a x='<'/>", "error 1: '<' inside an attribute value"},
        {"<1a/>", "error 1: '<1a' is no element"},
        {"<a>\n\n<![CDATA[x]]></a><![CDATA[y]]>", "error 3: character data outside the root element"},
        {"<a><!-- x -- y --></a>", "error 1: '--' inside a comment"},
        {"<a><b><c><d><e/></d></c></b></a>", "error 1: elements nested deeper than 4"},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        for (const std::size_t block : {std::size_t{1}, std::max<std::size_t>(text.size(), 1)}) {
            const std::vector<std::string> events = read(text, block);
            ASSERT_FALSE(events.empty()) << c.text;
            EXPECT_EQ(events.back(), c.last) << c.text << " in blocks of " << block;
        }
    }
    // The NUL byte, which a C string cannot hold.
    EXPECT_EQ(read(std::string("<a>\n\0</a>", 9), 1).back(), "error 2: a NUL byte");
    // A markup is held up to its limit, however long the attribute.
    EXPECT_EQ(read("<a>\n<b x='" + std::string(5000, 'y') + "'/></a>", 100, 4096).back(),
              "error 2: a markup longer than 4 KiB");
}
