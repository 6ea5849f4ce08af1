/*
 * Feeds Turtle texts to the reader and checks the resulting map, and in places the output of a
 * single preparation step. Most tests go through turtleToTripleMap; those on long literals,
 * comments and set-aside stretches also call the turtle_prep functions, so that a failure shows
 * which step changed. The set-aside step must not alter a result, so one test compares the reader
 * with a pipeline built here without that step. Long Base64 input is random, so its text differs
 * from run to run while its length stays fixed.
 */
#include "pod/format/turtle_reader.h"

#include "crypto/random.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

// What the Turtle keyword "a" expands to when it stands in the predicate's place.
const QString kRdfType = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");

// The reader without its set-aside step, for comparison.
TripleMap readWithoutSetAside(const QString& turtle)
{
    // Long literals are rewritten before lines are cleaned, since cleaning works line by line and
    // a long literal may span several lines. The empty list means there is nothing to put back.
    return parseTurtle(turtle_prep::cleanLines(turtle_prep::rewriteLongLiterals(turtle.toUtf8())), {});
}

// Three bytes become four characters, so a byte count divisible by 3 gives exact lengths without
// "=" padding: 1125 bytes give 1500 characters, 1200 give 1600.
QString base64Of(int bytes)
{
    return QString::fromLatin1(tessary::crypto::randomBytes(bytes).toBase64());
}

} // namespace

TEST(TurtleReader, TermsPrefixesAndRepeatedPredicates)
{
    const TripleMap map = turtleToTripleMap(QStringLiteral(R"(@prefix ex: <http://example.org/ns#> .
PREFIX sp: <http://example.org/sparql#>
@base <http://pod.example/alice/> .
ex:tx ex:tag "food", "groceries" ;
      ex:amount 1500.0 ;
      ex:flag true ;
      ex:note "Café"@fr ;
      ex:typed "12"^^ex:unit ;
      a ex:Transaction ;
      ex:tag "weekly" ;
      ex:next <http://pod.example/alice/tx/2> ;
      ex:rel <tx/3> ;
      sp:other nope:thing ;
      ex:blank _:n1 .
:local ex:count 007 .
)"));
    const QString tx = QStringLiteral("http://example.org/ns#tx");
    const QString ex = QStringLiteral("http://example.org/ns#");
    // An assertion that stops the test, because the next line indexes into the list. The two
    // subjects are ex:tx and :local.
    ASSERT_EQ(map.subjects().size(), 2u);
    EXPECT_EQ(map.subjects()[0].iri, tx);
    // The third value comes from a later ex:tag in the same subject block, with other predicates
    // between: values of a repeated predicate are joined in document order.
    EXPECT_EQ(map.values(tx, ex + "tag"), (QStringList{"food", "groceries", "weekly"}));
    // Numbers keep their written form, here "1500.0" and further down "007" with its zeros.
    EXPECT_EQ(map.single(tx, ex + "amount"), "1500.0");
    EXPECT_EQ(map.single(tx, ex + "flag"), "true");
    // The language tag is dropped, as is the datatype of ex:typed below: only the literal's text
    // reaches the map.
    EXPECT_EQ(map.single(tx, ex + "note"), QString::fromUtf8("Café"));
    EXPECT_EQ(map.single(tx, ex + "typed"), "12");
    EXPECT_EQ(map.single(tx, kRdfType), ex + "Transaction");
    EXPECT_EQ(map.single(tx, ex + "next"), "http://pod.example/alice/tx/2");
    // Relative IRIs lose their brackets and are not resolved; undeclared prefixes stay as written.
    EXPECT_EQ(map.single(tx, ex + "rel"), "tx/3");
    EXPECT_EQ(map.single(tx, "http://example.org/sparql#other"), "nope:thing");
    EXPECT_EQ(map.single(tx, ex + "blank"), "_:n1");
    // Without an empty prefix, ":local" expands with the base.
    EXPECT_EQ(map.single("http://pod.example/alice/local", ex + "count"), "007");
    // A predicate that occurs once is one text, not a list.
    EXPECT_FALSE(map.single(tx, ex + "tag").has_value());
}

TEST(TurtleReader, EmptyPrefixWinsOverBaseAndDirectivesIgnoreCase)
{
    const TripleMap map
        = turtleToTripleMap(QStringLiteral("@PREFIX : <http://e/#> .\n@Base <http://b/> .\n:a :b :c ."));
    EXPECT_EQ(map.single("http://e/#a", "http://e/#b"), "http://e/#c");
}

TEST(TurtleReader, RedefinedPrefixesAndManyPredicates)
{
    QString doc = QStringLiteral(
        "@prefix ex: <http://a/#> .\nex:s ex:p \"1\" .\n@prefix ex: <http://b/#> .\nex:s ex:p \"2\" .\n");
    // One subject with more predicates than are searched in order, each repeated once later.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 12; ++i)
            doc += QStringLiteral("<http://many> <http://p/%1> \"%1-%2\" .\n").arg(i).arg(round);
    const TripleMap map = turtleToTripleMap(doc);
    // The two ex:s lines are different subjects, because each name expands with the prefix in
    // force at its place in the text.
    EXPECT_EQ(map.single("http://a/#s", "http://a/#p"), "1");
    EXPECT_EQ(map.single("http://b/#s", "http://b/#p"), "2");
    const TripleMap::Subject* many = map.subject("http://many");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->predicates.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(map.values("http://many", QStringLiteral("http://p/%1").arg(i)),
            (QStringList{QStringLiteral("%1-0").arg(i), QStringLiteral("%1-1").arg(i)}));
}

TEST(TurtleReader, UnparsableTextGivesEmptyMap)
{
    // The last text begins with a complete, valid triple. It must be lost too: an error anywhere
    // empties the whole map, so callers never see part of a document.
    for (const char* bad : {"<a> <b> \"unterminated .", "<a> <b> .", "@prefix ex <http://e/> .", "just words",
             "<http://s> <http://p> \"ok\" .\n<http://s> <http://p> broken"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(turtleToTripleMap(QString::fromUtf8(bad)).isEmpty());
    }
    EXPECT_TRUE(turtleToTripleMap(QString()).isEmpty());
}

TEST(TurtleReader, LongLiterals)
{
    const QString s = QStringLiteral("http://s");
    const QString p = QStringLiteral("http://p");
    // Double-quote form: line feeds and inner quotes survive.
    TripleMap map
        = turtleToTripleMap(QStringLiteral("<http://s> <http://p> \"\"\"line one\nsays \"hi\" \\\"x\\\"\"\"\" ."));
    EXPECT_EQ(map.single(s, p), "line one\nsays \"hi\" \"x\"");

    // With a ''' anywhere only the single-quote literals are rewritten; the """ one is left to the
    // grammar, and its content is not touched by the comment rule because it has no " # ".
    const QByteArray both = "<http://s> <http://p> '''it's\n\"quoted\"''' .\n<http://s> <http://q> \"\"\"a\nb\"\"\" .";
    // Inside the rewritten literal the line feed becomes \n and the double quotes gain a
    // backslash, while the apostrophe stays as it is.
    EXPECT_EQ(turtle_prep::rewriteLongLiterals(both),
        QByteArray("<http://s> <http://p> \"it's\\n\\\"quoted\\\"\" .\n<http://s> <http://q> \"\"\"a\nb\"\"\" ."));
    map = turtleToTripleMap(QString::fromUtf8(both));
    EXPECT_EQ(map.single(s, p), "it's\n\"quoted\"");
    EXPECT_EQ(map.single(s, "http://q"), "a\nb");
}

TEST(TurtleReader, CommentRule)
{
    // A dropped comment line leaves its line feed behind, hence the two at the start. The blank
    // before a trailing "#" goes with the comment, and the "#" in <f#g> stays because no blanks
    // surround it.
    EXPECT_EQ(turtle_prep::cleanLines("# heading\n  # indented\n<a> <b> <c> . # trailing note\n<d> <e> <f#g> ."),
        QByteArray("\n\n<a> <b> <c> .\n<d> <e> <f#g> ."));
    // A literal holding " # " is cut there (the library never writes such literals), so it no longer parses.
    EXPECT_EQ(turtle_prep::cleanLines("<a> <b> \"x # y\" ."), QByteArray("<a> <b> \"x"));
    // The cut also removes the closing quote and the final dot, which leaves an unterminated
    // literal and so an empty map.
    EXPECT_TRUE(turtleToTripleMap(QStringLiteral("<http://s> <http://p> \"x # y\" .")).isEmpty());
    EXPECT_EQ(
        turtleToTripleMap(QStringLiteral("<http://s> <http://p> \"x#y\" . # fine")).single("http://s", "http://p"),
        "x#y");
}

TEST(TurtleReader, SetAsideGivesTheSameMap)
{
    const QString literal = base64Of(1125); // 1500 characters
    ASSERT_EQ(literal.size(), 1500);
    QString doc
        = QStringLiteral("@prefix st: <http://example.org/terms#> .\n<http://pod.example/a.ttl> st:iv \"abc=\" ;\n"
                         "  st:encData \"")
        + literal + QStringLiteral("\" ;\n  st:note \"");
    // Fills the document to exactly 2000 characters; the 4 are the closing quote, blank, dot and
    // line feed. The filler consists of Base64 letters as well, but with 1500 characters already
    // taken it stays far below 1024 and is not set aside.
    doc += QString(2000 - doc.size() - 4, QLatin1Char('n')) + QStringLiteral("\" .\n");
    ASSERT_EQ(doc.size(), 2000);

    QList<QByteArray> aside;
    turtle_prep::setAsideBase64(doc.toUtf8(), aside);
    // Without this check the comparison below would also pass if nothing had been set aside, as
    // both readings would then take the same path.
    ASSERT_EQ(aside.size(), 1) << "the step under test did not run";
    const TripleMap map = turtleToTripleMap(doc);
    EXPECT_EQ(map, readWithoutSetAside(doc));
    // Equal maps alone prove little, since two empty ones are equal too; this pins the actual
    // value.
    EXPECT_EQ(map.single("http://pod.example/a.ttl", "http://example.org/terms#encData"), literal);
}

TEST(TurtleReader, SetAsideOnlyTakesLongBase64)
{
    struct Case {
        const char* name;
        QString content;
        int expectedAside;
    };
    const QString long64 = base64Of(1200);
    // The first two cases sit on either side of the 1024 limit. The other two are 1401 characters
    // long, so only the one character outside the Base64 alphabet keeps them in place.
    const Case cases[] = {
        {"1024 Base64 characters", long64.left(1024), 1},
        {"1023 Base64 characters", long64.left(1023), 0},
        {"long but with a space", long64.left(700) + " " + long64.mid(700, 700), 0},
        {"long but with a dash", long64.left(700) + "-" + long64.mid(700, 700), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The escaped quote in the first literal must not count as a closing one, or the search
        // for quoted stretches would pair the wrong quotes from there on.
        const QString doc
            = QStringLiteral("<http://s> <http://p> \"a\\\"b\" ; <http://q> \"") + c.content + QStringLiteral("\" .");
        QList<QByteArray> aside;
        turtle_prep::setAsideBase64(doc.toUtf8(), aside);
        EXPECT_EQ(aside.size(), c.expectedAside);
        const TripleMap map = turtleToTripleMap(doc);
        EXPECT_EQ(map.single("http://s", "http://q"), c.content);
        EXPECT_EQ(map.single("http://s", "http://p"), "a\"b");
    }
    // A text that already holds the marker characters is read without the step.
    const QString marked
        = QStringLiteral("<http://s> <http://p> \"\uE0000\uE001\" ; <http://q> \"") + long64 + QStringLiteral("\" .");
    const TripleMap map = turtleToTripleMap(marked);
    // The escape takes four hex digits, so this literal is U+E000, the digit 0 and U+E001: just
    // what the step writes for the stretch with index 0. Had the step run, this value would have
    // come back as the long Base64 text.
    EXPECT_EQ(map.single("http://s", "http://p"), QStringLiteral("\uE0000\uE001"));
    EXPECT_EQ(map.single("http://s", "http://q"), long64);
}

TEST(TurtleReader, ReadsTwentyMegabyteDocument)
{
    // 15 MiB is divisible by 3, so the Base64 text has exactly 20 x 1024 x 1024 characters.
    const QString ciphertext = base64Of(15 * 1024 * 1024); // 20 MiB of Base64
    const QString doc = QStringLiteral("@prefix st: <http://example.org/terms#> .\n<http://pod.example/big.ttl> st:iv "
                                       "\"aXY=\" ;\n  st:encData \"")
        + ciphertext + QStringLiteral("\" .\n");
    ASSERT_GE(doc.size(), 20 * 1024 * 1024);
    const TripleMap map = turtleToTripleMap(doc);
    EXPECT_EQ(map.single("http://pod.example/big.ttl", "http://example.org/terms#encData"), ciphertext);
}
