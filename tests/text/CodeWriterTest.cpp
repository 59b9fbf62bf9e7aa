/*
 * Checks the writer that collects generated lines, filling in {key} values and indentation, and
 * the helpers that align comments and banners. Body and Indent act through their scope: leaving it
 * restores the indentation, and Body also writes the closing brace.
 */
#include "text/CodeWriter.h"
#include "text/Banner.h"

#include <gtest/gtest.h>

using namespace vornesk::text;

TEST(CodeWriter, BodiesAndIndentsEndWithTheirScope) {
    CodeWriter out;
    out.set("n", "4");
    {
        const CodeWriter::Body body(out, "void Start{n}(void)");
        out.add("x{n} = 1;");
        // addBlank gives a truly empty line, while the " " added next gets the body's two blanks
        // in front and becomes three.
        out.addBlank();
        out.add(" ");
        out.add("if (x{n}) {");
        {
            const CodeWriter::Indent nested(out, "  ");
            out.add({"y = {m};", "z = {};"}); // keys never set stay as they are
        }
        out.add("}");
    }
    out.add("after();");
    EXPECT_EQ(
        JoinLines(out.lines()),
        "void Start4(void)\n{\n  x4 = 1;\n\n   \n  if (x4) {\n    y = {m};\n    z = {};\n  }\n}\nafter();\n");
    EXPECT_EQ(out.indent(), "");
    // takeLines hands the lines over and leaves the writer empty.
    EXPECT_EQ(out.takeLines().size(), 11u);
    EXPECT_TRUE(out.lines().empty());
}

TEST(CodeWriter, ColumnsAndBannersCountCharactersNotBytes) {
    // Cyrillic takes two bytes a letter; the comment column and the banner's
    // closing "//" are where the reader sees them.
    EXPECT_EQ(Commented("x = 1;", "//один", 10), "x = 1;    //один");
    // "ж = 1;" is 6 characters but 7 bytes; counted in bytes it would get 3 blanks instead of 4.
    EXPECT_EQ(Commented("ж = 1;", "//один", 10), "ж = 1;    //один");
    EXPECT_EQ(Commented("long_statement;", "//c", 10), "long_statement;//c");
    EXPECT_EQ(Commented("long_statement;", "//c", 10, 1), "long_statement; //c");

    CodeWriter out;
    out.set("n", "12");
    AddBanner(out, {"//Function: канал №{n}"});
    ASSERT_EQ(out.lines().size(), 3u);
    // The key is filled in before padding, as "{n}" and "12" differ in length.
    EXPECT_EQ(out.lines()[1], PadTo("//Function: канал №12", 80) + "//");
    EXPECT_EQ(CodePoints(out.lines()[1]), CodePoints(out.lines()[0]));
}
