/*
 * Checks which session is in force while sessions nest and end, and that each keeps its own parts.
 * The inner session ends first, after which the outer one must be back with its counter and WebID
 * unchanged. An empty WebID must count as no login.
 */
#include "pod/core/pod_session.h"

#include "pod/address/pod_paths.h"
#include "pod/core/pod_exceptions.h"
#include "pod/tests/gtest_qt_printers.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tessary::pod;

namespace {

// Stands for one layer's state; share() default-constructs it, so a fresh one reads 0.
struct Counter {
    int value = 0;
};

PodSessionSetup forWebId(const QString& webId, const QString& app)
{
    // The lambda copies the WebID because the session asks for it after this function has
    // returned.
    return PodSessionSetup{{}, [webId] { return std::optional<QString>(webId); }, app};
}

} // namespace

TEST(PodSessionTest, TheNewestAliveIsInForceAndKeepsItsOwnState)
{
    // Holds only if no other test in the program leaves a session alive, since the list is global.
    ASSERT_EQ(PodSession::activeOrNull(), nullptr);
    EXPECT_THROW(PodSession::active(), NotLoggedInException);
    {
        PodSession outer(forWebId(QStringLiteral("http://localhost:3000/ann/profile/card#me"), QStringLiteral("one")));
        outer.part<Counter>().value = 7;
        EXPECT_EQ(getDataDirPath(), "one/data");
        {
            PodSession inner(forWebId(QStringLiteral("http://localhost:3000/bea/profile/card#me"), QString()));
            EXPECT_EQ(&PodSession::active(), &inner);
            EXPECT_EQ(PodSession::active().part<Counter>().value, 0) << "no state leaks from another session";
            EXPECT_EQ(currentWebId(), "http://localhost:3000/bea/profile/card#me");
            EXPECT_EQ(getFileUrl(QStringLiteral("x.ttl")), "http://localhost:3000/bea/x.ttl");
        }
        EXPECT_EQ(&PodSession::active(), &outer);
        EXPECT_EQ(PodSession::active().part<Counter>().value, 7);
        EXPECT_EQ(currentWebId(), "http://localhost:3000/ann/profile/card#me");

        // A part dropped while somebody shares it lives on for that holder only.
        const std::shared_ptr<Counter> held = outer.share<Counter>();
        outer.drop<Counter>();
        EXPECT_FALSE(outer.holds<Counter>());
        EXPECT_EQ(held->value, 7);
        // part() makes a new Counter after the drop, while the held one still reads 7.
        EXPECT_EQ(outer.part<Counter>().value, 0);
    }
    EXPECT_EQ(PodSession::activeOrNull(), nullptr);
}

TEST(PodSessionTest, AnEmptyWebIdIsNoLogin)
{
    PodSession session(forWebId(QString(), QStringLiteral("app")));
    EXPECT_EQ(session.webId(), std::nullopt);
    EXPECT_THROW(currentWebId(), NotLoggedInException);
}
