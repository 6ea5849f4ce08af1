// The login page's rules without a server: completion, messages, diagnosis over a scripted probe,
// layout, theme mode, WebID parts.
#include "platform/platform_services.h"
#include "platform/preferences_store.h"
#include "platform/run_sync.h"
#include "pod/address/pod_paths.h"
#include "pod/core/pod_session.h"
#include "pod/resources/app_resources.h"
#include "ui_kit/login/connection_diagnosis.h"
#include "ui_kit/login/login_assets.h"
#include "ui_kit/login/login_settings.h"
#include "ui_kit/login/solid_login_model.h"
#include "ui_kit/login_services/theme_notifier.h"
#include "ui_kit/login_services/web_id_parts.h"
#include "ui_kit/tests/gtest_qt.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

using namespace tessary;
using namespace tessary::ui;
using platform::runSync;

namespace {

// Swaps in an empty in-memory store, so keys written by an earlier test in the same process cannot
// change what the calling test reads. Call it before the code under test touches a preference.
void freshPreferences()
{
    platform::PlatformServices::provide<platform::PreferencesStore>(platform::makeMemoryPreferencesStore());
}

} // namespace

TEST(WebIdParts, SplitsAndFormats)
{
    // The server keeps a port only where it differs from the scheme's own: localhost keeps :3000,
    // while https with :443 loses it. Display text drops even the unusual port. With a user name,
    // the card address is built from the first path segment, so /carol/x gives
    // /carol/profile/card# and x is lost. Without one, the WebID comes back unchanged, as in the
    // last two rows.
    const struct {
        QString webId;
        QString display;
        QString server;
        QString hostWithUser;
        QString profileCard;
    } cases[] = {
        {"https://pod.example/alice/profile/card#me", "pod.example/alice", "https://pod.example", "pod.example/alice",
            "https://pod.example/alice/profile/card#"},
        {"http://localhost:3000/bob/profile/card#me", "localhost/bob", "http://localhost:3000", "localhost/bob",
            "http://localhost:3000/bob/profile/card#"},
        {"https://pod.example:443/carol/x", "pod.example/carol", "https://pod.example", "pod.example/carol",
            "https://pod.example/carol/profile/card#"},
        // One path segment has no user name, nor has the profile folder of a pod at the server's root.
        {"https://alice.pod.example/profile", "alice.pod.example", "https://alice.pod.example", "alice.pod.example",
            "https://alice.pod.example/profile"},
        {"https://localhost:8443/profile/card#me", "localhost", "https://localhost:8443", "localhost",
            "https://localhost:8443/profile/card#me"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.webId.toStdString());
        const auto parts = WebIdParts::tryParse(c.webId);
        ASSERT_TRUE(parts);
        EXPECT_EQ(WebIdParts::formatForDisplay(c.webId), c.display);
        EXPECT_EQ(parts->serverUri(), c.server);
        EXPECT_EQ(parts->hostWithUsername(), c.hostWithUser);
        EXPECT_EQ(parts->profileCardUrl(), c.profileCard);
    }
    // The mailto address has a scheme but no host, so having a scheme is not enough to parse.
    for (const QString& bad : {QString(), QStringLiteral("not a url"), QStringLiteral("mailto:x@y")})
        EXPECT_FALSE(WebIdParts::tryParse(bad)) << bad.toStdString();
    EXPECT_EQ(WebIdParts::formatForDisplay("https://"), "");
    EXPECT_EQ(WebIdParts::serverOf("a b/c d/e f/g"), "a b//e f");
    EXPECT_EQ(WebIdParts::serverOf("plain"), "plain");
}

TEST(LoginRules, KnownServersCompleteOnlyWhenOneMatches)
{
    const QStringList servers
        = {"http://localhost:3000/", "https://solidcommunity.net/", "https://solidweb.org/", "https://solidweb.me/"};
    const struct {
        QString typed;
        std::optional<QString> completed;
    } cases[] = {
        {"https://solidc", "https://solidcommunity.net/"},
        {"HTTPS://SOLIDC", "https://solidcommunity.net/"},
        {"https://solidweb.", std::nullopt}, // shared by two
        {"https://solid", std::nullopt},
        {"https://solidweb.org/", std::nullopt}, // already whole
        {"http://l", "http://localhost:3000/"},
        {"ftp://", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(completeServer(c.typed, servers), c.completed) << c.typed.toStdString();
}

TEST(LoginRules, TheServerFieldCompletesWhileTypingButNotWhileDeleting)
{
    freshPreferences();
    SolidLoginModel model;
    // The default server has to lead the list without being repeated further down.
    // removeDuplicates returns how many entries it removed, so 0 proves that each address occurs
    // once. The count of 12 is tied to the built-in list and changes with it.
    model.setDefaultServer("http://localhost:3000/");
    EXPECT_EQ(model.knownServers().size(), 12);
    EXPECT_EQ(model.knownServers().first(), "http://localhost:3000/");
    EXPECT_EQ(model.knownServers().removeDuplicates(), 0);

    QVariantMap completion = model.serverEdited("https://solidc");
    EXPECT_EQ(completion.value("text").toString(), "https://solidcommunity.net/");
    EXPECT_EQ(completion.value("selectFrom").toInt(), 14);
    EXPECT_EQ(model.serverText(), "https://solidcommunity.net/");
    // The user deletes the offered tail: it stays deleted.
    EXPECT_TRUE(model.serverEdited("https://solidc").isEmpty());
    // The same text was completed the first time and is left alone now, so the outcome depends on
    // what the model held before the edit as well as on the typed text. Without that memory the
    // tail would return after each deletion.
    EXPECT_EQ(model.serverText(), "https://solidc");
    // An edit is saved as it stands, even when it is only part of an address.
    EXPECT_EQ(platform::preferences()->getString("veltrix_last_server"), std::optional<QString>("https://solidc"));
    // A blank field must not overwrite the remembered server, so the earlier value is still stored
    // afterwards.
    model.serverEdited("  ");
    EXPECT_EQ(platform::preferences()->getString("veltrix_last_server"), std::optional<QString>("https://solidc"));
    model.chooseServer("https://solidweb.org/");
    EXPECT_EQ(
        platform::preferences()->getString("veltrix_last_server"), std::optional<QString>("https://solidweb.org/"));
}

TEST(LoginRules, DefaultServerComesFromTheEnvironmentThenThePreference)
{
    freshPreferences();
    // A value inherited from the shell that runs the tests would win over the preference and break
    // the first checks.
    qunsetenv("TESSARY_POD_SERVER");
    EXPECT_EQ(defaultPodServer(), "");
    // With no default set, the list must not gain an empty first entry.
    EXPECT_FALSE(knownSolidServers().contains(""));
    platform::preferences()->setString("defaultPodServer", "https://pod.example/");
    EXPECT_EQ(defaultPodServer(), "https://pod.example/");
    // The preference is still set here, so this shows that the environment wins and not merely
    // that it is read.
    qputenv("TESSARY_POD_SERVER", "http://localhost:3999/");
    EXPECT_EQ(defaultPodServer(), "http://localhost:3999/");
    EXPECT_EQ(knownSolidServers().first(), "http://localhost:3999/");
    EXPECT_EQ(knownSolidServers().size(), 12);
    // The environment belongs to the whole process, so the variable is cleared again for the tests
    // that follow. The checks above are EXPECTs, which carry on after a failure, so this line is
    // still reached.
    qunsetenv("TESSARY_POD_SERVER");
}

TEST(LoginRules, LayoutFollowsTheWidth)
{
    SolidLoginModel model;
    // The rows sit on both sides of the two limits: below 1175 the page is narrow, below 750 it is
    // very narrow as well. The margin is 5% of the width on a wide page (1280 gives 64), 25% on a
    // narrow one (1174 gives 293.5) and 5% again on a very narrow one (749 gives 37.45). It
    // therefore jumps at each limit and does not grow steadily with the width.
    const struct {
        qreal width;
        bool narrow;
        bool veryNarrow;
        qreal margin;
    } cases[] = {
        {1280, false, false, 64},
        {1175, false, false, 58.75},
        {1174, true, false, 293.5},
        {750, true, false, 187.5},
        {749, true, true, 37.45},
        {400, true, true, 20},
    };
    for (const auto& c : cases) {
        model.setPageWidth(c.width);
        EXPECT_EQ(model.narrow(), c.narrow) << c.width;
        EXPECT_EQ(model.veryNarrow(), c.veryNarrow) << c.width;
        // A product such as 749 times 0.05 need not be exact in binary, so the comparison allows
        // for rounding.
        EXPECT_DOUBLE_EQ(model.cardMargin(), c.margin) << c.width;
    }
}

TEST(LoginRules, AppNameAndUpdateMode)
{
    EXPECT_EQ(appNameForMessages("tessary"), "Tessary");
    // A closing "pod" gets its own capital, while a leading one, as in "podcast", is just the
    // start of a word. An empty name still has to read well inside a sentence, hence "the App".
    EXPECT_EQ(appNameForMessages("notepod"), "NotePod");
    EXPECT_EQ(appNameForMessages("podcast"), "Podcast");
    EXPECT_EQ(appNameForMessages(""), "the App");

    // The folder name is session-wide state; it is set to match the tessary folder in the paths
    // below.
    pod::PodSession::active().setAppDirName("tessary");
    pod::StructureTestResult complete;
    complete.complete = true;
    // Neither a complete structure nor a result that lists nothing asks for an update.
    EXPECT_FALSE(isPodUpdateMode(complete));
    EXPECT_FALSE(isPodUpdateMode(pod::StructureTestResult{}));
    pod::StructureTestResult noKeys;
    // Once enc-keys.ttl is among the listed files it is no update, whatever else is listed. The
    // next case lists only a log file and does count as one.
    noKeys.files = {"https://pod.example/a/tessary/encryption/enc-keys.ttl"};
    noKeys.fileNames = {"enc-keys.ttl", "public-key.ttl"};
    EXPECT_FALSE(isPodUpdateMode(noKeys));
    pod::StructureTestResult others;
    others.files = {"https://pod.example/a/tessary/logs/permissions-log.ttl"};
    others.fileNames = {"permissions-log.ttl"};
    EXPECT_TRUE(isPodUpdateMode(others));
    const QVariantMap map = structureResultMap(others);
    EXPECT_EQ(map.value("fileNames").toStringList(), QStringList{"permissions-log.ttl"});
    // QVariantMap keeps its keys sorted, so the expected list must be alphabetical. The folder
    // keys are present although their lists were never filled, and the complete flag is not passed
    // on.
    EXPECT_EQ(map.keys(), (QStringList{"fileNames", "files", "folderNames", "folders"}));
}

TEST(LoginRules, OriginsCompareSchemeHostAndPort)
{
    // A port left out counts as the scheme's default, so https with and without :443 is one
    // origin. Path and fragment play no part.
    EXPECT_EQ(originOf("https://pod.example/alice/profile/card#me"), originOf("https://pod.example:443/"));
    EXPECT_NE(originOf("http://localhost:3000/a/profile/card#me"), originOf("http://localhost:3001/"));
    EXPECT_NE(originOf("http://pod.example/"), originOf("https://pod.example/"));
    // Without a scheme there is no origin at all; https is not assumed.
    EXPECT_FALSE(originOf("pod.example"));
    EXPECT_FALSE(originOf(""));
}

TEST(LoginRules, SecureStorageTextByKeyringClass)
{
    const struct {
        QString error;
        QString snap;
        const char* expected;
    } cases[] = {
        {"secure store read of \"_ormond_data\" failed (4, KeyringLocked): Cannot create an item in a locked collection",
            "", "Your system keyring is locked, so saved login credentials cannot be read."},
        {"secure store read of \"_ormond_data\" failed (7, NoSecretService): Could not connect", "",
            "No keyring service is running on this desktop"},
        {"denied by AppArmor for org.freedesktop.Secret.Service (NoSecretService)", "tessary",
            "sudo snap connect tessary:password-manager-service"},
        {"secure store read failed (7): odd failure", "",
            "The app could not read or write the system secure storage, so login cannot continue.\n\nDetails:\nsecure "
            "store read failed (7): odd failure"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(secureStorageErrorText(c.error, c.snap).contains(c.expected)) << c.error.toStdString();
}

TEST(ConnectionFailureMessage, NamesTheHostByStatus)
{
    const QString prefix = "Unable to authenticate with https://pod.example/.";
    // The host is named only where it helps: offline concerns the device, and unknown has nothing
    // definite to say. The reachable text moves the blame from the network to the sign-in itself.
    const struct {
        NetworkStatus status;
        QString text;
    } cases[] = {
        {NetworkStatus::offline,
            "This device is not connected to the internet — check your Wi-Fi or cable and try again."},
        {NetworkStatus::unknownHost,
            "The internet is reachable but the server name pod.example cannot be found — check that the address is correct."},
        {NetworkStatus::unreachable,
            "pod.example is not responding — the server may be down, or blocked by a firewall."},
        {NetworkStatus::reachable,
            "pod.example is reachable, so the connection is fine. The sign-in did not complete — "
            "the login window may have been closed, or the server refused the request. Please try again."},
        {NetworkStatus::unknown, "The server may be inaccessible or down."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionFailureMessage(prefix, "https://pod.example/", c.status), prefix + " " + c.text);
    // An address without a scheme still yields its host, and the path is left out of the message.
    EXPECT_EQ(connectionFailureMessage("P.", "pod.example/alice", NetworkStatus::unreachable),
        "P. pod.example is not responding — the server may be down, or blocked by a firewall.");
}

namespace {

// Answers as scripted; records what was asked.
class ScriptedProbe : public NetworkProbe {
public:
    // True by default, so a probe with nothing else set gets past the interface check and on to
    // the name lookup.
    bool interfaces = true;
    std::map<QString, bool> names; // host → found
    std::map<QString, bool> ports; // "host:port" → connects
    QStringList asked;

    QCoro::Task<bool> hasConnectedInterface() override { co_return interfaces; }
    // The question is recorded before the answer, so failed lookups are counted too. A host
    // missing from the map is not found, and the time limit is ignored, so no test has to wait.
    QCoro::Task<bool> lookUp(QString host, std::chrono::milliseconds) override
    {
        asked << "lookup " + host;
        co_return names.count(host) ? names[host] : false;
    }
    QCoro::Task<bool> connectTo(QString host, quint16 port, std::chrono::milliseconds) override
    {
        // The port is part of the key, so a diagnosis that tries the wrong port finds no entry and
        // reads it as a failed connection.
        const QString key = host + ":" + QString::number(port);
        asked << "connect " + key;
        co_return ports.count(key) ? ports[key] : false;
    }
};

} // namespace

TEST(ConnectionDiagnosis, EachStatusFromWhatTheMachineAnswers)
{
    freshPreferences();
    // The check hosts come from the preference, split at the comma and trimmed. Setting them here
    // lets the table script their answers by address.
    platform::preferences()->setString("internetCheckHosts", "192.0.2.53, 198.51.100.53");
    EXPECT_EQ(internetCheckHosts(), (QStringList{"192.0.2.53", "198.51.100.53"}));
    // A failed lookup or connection alone does not settle the status: the check hosts on port 443
    // decide whether the server or the whole connection is at fault. One answer is enough, and in
    // the second row it comes from the second host. With none, the result is offline even though
    // an interface is up.
    const struct {
        const char* what;
        QString address;
        bool interfaces;
        std::map<QString, bool> names;
        std::map<QString, bool> ports;
        NetworkStatus expected;
    } cases[] = {
        {"no interface", "https://pod.example/", false, {}, {}, NetworkStatus::offline},
        {"name unknown, internet up", "https://pod.example/", true, {}, {{"198.51.100.53:443", true}},
            NetworkStatus::unknownHost},
        {"name unknown, no internet", "https://pod.example/", true, {}, {}, NetworkStatus::offline},
        {"server silent, internet up", "https://pod.example/", true, {{"pod.example", true}},
            {{"192.0.2.53:443", true}}, NetworkStatus::unreachable},
        {"server silent, no internet", "pod.example", true, {{"pod.example", true}}, {}, NetworkStatus::offline},
        {"http default port", "http://pod.example/", true, {{"pod.example", true}}, {{"pod.example:80", true}},
            NetworkStatus::reachable},
        {"given port", "http://localhost:3000/", true, {{"localhost", true}}, {{"localhost:3000", true}},
            NetworkStatus::reachable},
        {"no host", "", true, {}, {}, NetworkStatus::unknown},
    };
    for (const auto& c : cases) {
        // A new probe for each row keeps the scripted answers and the record of questions apart.
        ScriptedProbe probe;
        probe.interfaces = c.interfaces;
        probe.names = c.names;
        probe.ports = c.ports;
        EXPECT_EQ(runSync(diagnoseConnection(c.address, probe)), c.expected) << c.what;
    }
    // A name that does not resolve is asked for twice before the internet check.
    ScriptedProbe probe;
    // Only the recorded questions matter here, so the status is dropped. The default probe knows
    // no names, which makes each lookup fail.
    runSync(diagnoseConnection("https://pod.example/", probe));
    EXPECT_EQ(probe.asked.filter("lookup pod.example").size(), 2);
}

TEST(ConnectionDiagnosis, OnlyARunningNonLoopbackInterfaceCounts)
{
    using F = QNetworkInterface::InterfaceFlag;
    EXPECT_TRUE(countsAsConnected(F::IsUp | F::IsRunning | F::CanBroadcast));
    EXPECT_FALSE(countsAsConnected(F::IsUp | F::IsRunning | F::IsLoopBack));
    // Up means that the interface is enabled; without the running flag, for instance with the
    // cable pulled, it carries nothing.
    EXPECT_FALSE(countsAsConnected(F::IsUp));
    EXPECT_FALSE(countsAsConnected({}));
}

namespace {

// Plays the desktop's light or dark setting. An empty value stands for a desktop that gives no
// answer.
class FixedScheme : public ColorSchemeSource {
public:
    std::optional<bool> dark;
    std::optional<bool> prefersDark() const override { return dark; }
    void set(std::optional<bool> value)
    {
        // The value is stored before the signal goes out, because a listener that asks prefersDark
        // from its handler must get the new answer.
        dark = value;
        Q_EMIT changed();
    }
};

} // namespace

TEST(ThemeNotifier, TogglesThroughSystemAndFollowsTheDesktop)
{
    freshPreferences();
    // The notifier is one object for the whole process and may hold a mode from elsewhere, so
    // source and mode are both set before anything is checked.
    SolidThemeNotifier& theme = SolidThemeNotifier::instance();
    auto source = std::make_unique<FixedScheme>();
    // The notifier takes over the source, so the plain pointer is taken before the move and used
    // afterwards to change the desktop's answer.
    FixedScheme* desktop = source.get();
    theme.setColorSchemeSource(std::move(source));
    theme.setThemeMode("system");
    QSignalSpy darkChanges(&theme, &SolidThemeNotifier::darkChanged);

    // Nobody answered: light.
    EXPECT_FALSE(theme.dark());
    // The tooltip names the mode that the next toggle leads to, not the present one.
    EXPECT_EQ(theme.toggleTooltip(), "**Theme**\n\nSwitch to Dark Mode.");
    desktop->set(true);
    EXPECT_TRUE(theme.dark());
    // At least one signal is required; how many the notifier sends for a single change is left
    // open.
    EXPECT_GE(darkChanges.count(), 1);
    EXPECT_EQ(theme.toggleTooltip(), "**Theme**\n\nSwitch to Light Mode.");

    theme.toggleTheme(); // system on a dark desktop → light
    EXPECT_EQ(theme.mode(), "light");
    EXPECT_FALSE(theme.dark());
    EXPECT_EQ(platform::preferences()->getString("veltrix_theme_mode"), std::optional<QString>("light"));
    EXPECT_EQ(theme.toggleTooltip(), "**Theme**\n\nSwitch to System Mode.");
    theme.toggleTheme(); // light → system, not dark
    EXPECT_EQ(theme.mode(), "system");
    theme.setThemeMode("dark");
    // A mode chosen by hand ignores the desktop. The light setting made here shows only after the
    // next toggle has returned to system.
    desktop->set(false);
    EXPECT_TRUE(theme.dark());
    theme.toggleTheme();
    EXPECT_EQ(theme.mode(), "system");
    EXPECT_FALSE(theme.dark());

    // Unchanged modes are not written again; unknown values read as system.
    platform::preferences()->remove("veltrix_theme_mode");
    // The key was just removed while the mode was already system, so its absence afterwards proves
    // that nothing was written.
    theme.setThemeMode("system");
    EXPECT_FALSE(platform::preferences()->getString("veltrix_theme_mode"));
    theme.setThemeMode("sepia");
    EXPECT_EQ(theme.mode(), "system");
}

TEST(LoginRules, AMissingLoginImageFallsBackToItsOtherFormThenToTheKits)
{
    const QString kit = QStringLiteral("qrc:/kit/default.png");
    // The fallback swaps png and jpg and keeps capitals, so .JPG looks for .PNG, while the mixed
    // .Jpg looks for lower-case .png. An svg has no other form. In the row with app.png as a
    // folder, the swapped path is present, yet the kit's image is expected: only an ending counts
    // as the extension.
    const struct {
        QString configured;
        QStringList present;
        QString expected;
    } cases[] = {
        {"qrc:/app/login.png", {"qrc:/app/login.png", "qrc:/app/login.jpg"}, "qrc:/app/login.png"},
        {"qrc:/app/login.png", {"qrc:/app/login.jpg"}, "qrc:/app/login.jpg"},
        {"qrc:/app/login.JPG", {"qrc:/app/login.PNG"}, "qrc:/app/login.PNG"},
        {"qrc:/app/login.Jpg", {"qrc:/app/login.png"}, "qrc:/app/login.png"},
        {"qrc:/app/login.png", {"qrc:/app/other.jpg"}, kit},
        {"qrc:/app/login.svg", {"qrc:/app/login.png"}, kit},
        {"qrc:/app.png/login", {"qrc:/app.jpg/login"}, kit},
        {"", {}, kit},
    };
    for (const auto& c : cases) {
        // The lookup is passed in, so the table decides which images exist and no real resources
        // are needed.
        const auto exists = [&](const QString& asset) { return c.present.contains(asset); };
        EXPECT_EQ(SolidLoginAssetHelper::resolveAssetWithFallback(c.configured, kit, exists), c.expected)
            << c.configured.toStdString();
    }

    // Assets exist when they load: the kit's own stand-ins do, a missing resource or file does not.
    EXPECT_TRUE(SolidLoginAssetHelper::assetExists(SolidLoginAssetHelper::defaultPicture()));
    EXPECT_TRUE(SolidLoginAssetHelper::assetExists(SolidLoginAssetHelper::defaultIcon()));
    EXPECT_FALSE(SolidLoginAssetHelper::assetExists("qrc:/Tessary/UiKit/login/assets/missing.png"));
    EXPECT_FALSE(SolidLoginAssetHelper::assetExists("file:///nonexistent/login.jpg"));
}
