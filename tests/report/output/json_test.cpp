// The page data's JSON writer: commas and colons placed by the structure,
// strings escaped so that they can stand in a script element, and the result
// read back by a JSON parser.
#include "json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "support.hpp"

TEST(JsonWriter, StructureAndValues) {
    std::string out;
    JsonWriter json(out);
    json.object()
        .key("limit").number(5.0)
        .key("none").number(std::nullopt)
        .key("count").integer(-3)
        .key("list").array().integer(1).string("a").null().array().end().object().end().end()
        .key("third").number(1.0 / 3.0)
        .key("overflowed").number(HUGE_VAL)
        .key("nan").number(std::nan(""))
        .end();
    EXPECT_EQ(out, R"({"limit":5,"none":null,"count":-3,"list":[1,"a",null,[],{}],"third":0.333333333,)"
                   R"("overflowed":null,"nan":null})");
}

TEST(JsonWriter, StringsStayInsideAScriptAndParse) {
    struct Case {
        std::string text;
        std::string written;
    };
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"quote \" backslash \\", R"("quote \" backslash \\")"},
        {"</script><!--", R"("\u003c/script>\u003c!--")"},
        {"tab\tnew\nline\x01", R"("tab\u0009new\u000aline\u0001")"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"bad \xFF byte", R"("bad \\xFF byte")"},
        {"shown \\xFF", R"("shown \\x5CxFF")"},
    };
    for (const Case& c : cases) {
        std::string out;
        JsonWriter(out).string(c.text);
        EXPECT_EQ(out, c.written) << c.text;
    }
    // Every case, read back by Python's parser, is the text as shown (invalid bytes escaped).
    TempDir dir;
    std::string all;
    JsonWriter json(all);
    json.array();
    for (const Case& c : cases) json.string(c.text);
    json.end();
    writeFile(dir / "data.json", all);
    const std::string command = "/usr/bin/python3 -c 'import json,sys; v=json.load(open(sys.argv[1], encoding=\"utf-8\")); "
                                "print(len(v), v[2], v[5], v[6])' " + (dir / "data.json") + " > " + (dir / "out");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(dir / "out"), "7 </script><!-- bad \\xFF byte shown \\x5CxFF\n");
}
