/*
 * Checks the Turtle writer by reading its output back with turtleToTripleMap and comparing values,
 * so writer and reader are held to the same conventions. A second test covers the refusal of
 * repeated objects, including the exact error text. Neither needs a server or a session.
 */
#include "pod/format/turtle_writer.h"

#include "pod/format/turtle_reader.h"

#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary::pod;

TEST(TurtleWriter, ReadsBackToTheSameMap)
{
    const QString ex = QStringLiteral("http://example.org/ns#");
    TurtleSubject first{QStringLiteral("http://pod.example/alice/app/data/a.ttl"), {}};
    // The chain appends to first.predicates in call order. "tricky" covers characters that need
    // escaping or lie beyond ASCII, and "list" mixes both kinds of object.
    first.add(ex + "plain", TurtleTerm::literal("simple"))
        .add(ex + "tricky", TurtleTerm::literal(QString::fromUtf8("quote \" backslash \\ line\nbreak tab\t é ☃")))
        .add(ex + "list", {TurtleTerm::literal("one"), TurtleTerm::literal("two"), TurtleTerm::iri(ex + "three")})
        .add(ex + "ref", TurtleTerm::iri("http://other.example/x/y#z"))
        .add(QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#type"), TurtleTerm::iri(ex + "Thing"));
    TurtleSubject second{ex + "second", {}};
    second.add(ex + "empty", TurtleTerm::literal(QString())).add(ex + "hashy", TurtleTerm::literal("a # b"));

    const QString turtle = tripleMapToTurtle({first, second}, {{"ex", ex}, {"other", "http://other.example/"}});
    // Only the parts that show the prefix in use are matched, which leaves serd free in its
    // layout.
    EXPECT_TRUE(turtle.contains(QLatin1String("@prefix ex: <http://example.org/ns#>")));
    EXPECT_TRUE(turtle.contains(QLatin1String("ex:plain")));

    const TripleMap map = turtleToTripleMap(turtle);
    ASSERT_EQ(map.subjects().size(), 2u) << turtle.toStdString();
    EXPECT_EQ(map.single(first.iri, ex + "plain"), "simple");
    EXPECT_EQ(map.single(first.iri, ex + "tricky"), QString::fromUtf8("quote \" backslash \\ line\nbreak tab\t é ☃"));
    // values gives bare texts, so the IRI object comes back in full, with its prefix expanded,
    // next to the literals.
    EXPECT_EQ(map.values(first.iri, ex + "list"), (QStringList{"one", "two", ex + "three"}));
    EXPECT_EQ(map.single(first.iri, ex + "ref"), "http://other.example/x/y#z");
    EXPECT_EQ(map.single(first.iri, "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"), ex + "Thing");
    EXPECT_EQ(map.single(second.iri, ex + "empty"), "");
    // " # " inside a literal is escaped on writing, so the reader's comment rule leaves it whole.
    EXPECT_EQ(map.single(second.iri, ex + "hashy"), "a # b");
}

TEST(TurtleWriter, RefusesDuplicatedObjects)
{
    TurtleSubject subject{QStringLiteral("http://s"), {}};
    // The third object has the same key as the first, "La", and so trips the check.
    subject.add("http://p", {TurtleTerm::literal("a"), TurtleTerm::literal("b"), TurtleTerm::literal("a")});
    try {
        tripleMapToTurtle({subject}, {});
        FAIL() << "duplicates were written";
    } catch (const std::runtime_error& e) {
        // The message gives the whole list in order, so "a" appears twice.
        EXPECT_STREQ(e.what(), "Duplicated triples \nsubject: http://s,\npredicate: http://p,\nobjects: [a, b, a].");
    }
    // The same text once as a literal and once as an IRI is two different objects.
    TurtleSubject mixed{QStringLiteral("http://s"), {}};
    mixed.add("http://p", {TurtleTerm::literal("http://x"), TurtleTerm::iri("http://x")});
    EXPECT_EQ(turtleToTripleMap(tripleMapToTurtle({mixed}, {})).values("http://s", "http://p").size(), 2);
}
