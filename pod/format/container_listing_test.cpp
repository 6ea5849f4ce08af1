/*
 * Tests the listing reader on whole documents: first on several layouts, then on entries that must
 * be left out. Expected names are compared in order. The environment variable POD_TESTDATA must
 * name the folder that holds "listings".
 */
#include "pod/format/container_listing.h"

#include "pod/tests/gtest_qt_printers.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace tessary::pod;

namespace {

QString testdata(const QString& name)
{
    QFile file(qEnvironmentVariable("POD_TESTDATA") + QStringLiteral("/listings/") + name);
    // ADD_FAILURE records the error without leaving the function, so an unreadable file yields
    // empty text and the test goes on to its comparisons.
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing test data " << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

struct ListingCase {
    const char* label;
    QString document; // a file name in testdata/listings, or the Turtle itself
    QString container;
    QStringList files;
    QStringList subDirs;
};

} // namespace

TEST(ContainerListing, ServersLayouts)
{
    // The folder case below adds "public" without a trailing slash, so it also covers the reader's
    // adding of one.
    const QString nssRoot = QStringLiteral("https://localhost:38589/");
    const std::vector<ListingCase> cases{
        // Each member twice (typed, then sized), one line of several members.
        {"css-7", testdata("css-7.ttl"), "http://localhost:3000/alice/ldp/list/", {"file.txt", "a%20file.ttl"},
            {"child"}},
        // Prefixed names for members, the type on the next line, root-relative IRIs.
        {"nss-6 root", testdata("nss-6-root.ttl"), nssRoot, {"favicon.ico", "index.html", "robots.txt"},
            {".well-known", "inbox", "private", "profile", "public", "settings"}},
        {"nss-6 folder", testdata("nss-6-public.ttl"), nssRoot + "public", {"a%20file.ttl", "notes.txt"}, {"child"}},
        {"prefixes and base",
            QStringLiteral("@base <http://h/p/>.\n@prefix l: <http://www.w3.org/ns/ldp#>.\n"
                           "@prefix d: <http://h/p/d/>.\n"
                           "<d/> l:contains d:x, <d/y/>;\n  l:contains\n  <z.ttl> .\n"),
            "http://h/p/d/", {"x"}, {"y"}},
        {"not Turtle", QStringLiteral("{\"@id\": \"x\"}"), "http://h/p/", {}, {}},
    };
    for (const ListingCase& c : cases) {
        const ContainerListing listing = parseContainerListing(c.document, c.container);
        EXPECT_EQ(listing.files, c.files) << c.label;
        EXPECT_EQ(listing.subDirs, c.subDirs) << c.label;
    }
}

TEST(ContainerListing, KeepsOnlyDirectMembersOfTheContainer)
{
    // A listing must not lead a walker (backup, removal of chunks) out of its folder.
    const QString listing = QStringLiteral(
        "@prefix ldp: <http://www.w3.org/ns/ldp#>.\n"
        "<> ldp:contains <ok.ttl>, <sub/>, <../up.ttl>, <../>, <sub/deeper.ttl>, <http://other.host/d/x>,\n"
        "  <http://h/elsewhere/x>, <x.ttl#frag>, <x.ttl?q=1>, <%2E%2E/>, <%2e%2e>, <>, <ok.ttl>, \"literal\".\n"
        "<sub/> ldp:contains <sub/not-ours.ttl>.\n"
        "<http://h/d/other/> ldp:contains <http://h/d/other/x.ttl>.\n");
    // The container is the base address, so <> as a subject means the container and as an object
    // an entry for itself, which is refused.
    const ContainerListing parsed = parseContainerListing(listing, QStringLiteral("http://h/d/"));
    // "ok.ttl" is listed twice but expected once, and "x.ttl" with a query or fragment is dropped,
    // not shortened.
    EXPECT_EQ(parsed.files, QStringList{"ok.ttl"});
    EXPECT_EQ(parsed.subDirs, QStringList{"sub"});
}
