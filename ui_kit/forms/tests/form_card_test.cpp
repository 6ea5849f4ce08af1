// The form card's rules and its QML: validation on every edit, when Submit may run, Cancel, and the
// keyboard path through the fields.
#include "ui_kit/forms/create_account_popup.h"
#include "ui_kit/forms/security_key_ui.h"
#include "ui_kit/security_key/security_key_manager.h"
#include "ui_kit/tests/quick_fixture.h"

#include <QAccessible>
#include <QCoro/QCoroSignal>
#include <QSignalSpy>

#include <memory>

using namespace tessary::ui;

namespace {

// Two hidden key fields where the second must repeat the first, plus one clear field.
SecurityKeyUI::Config keyPairConfig(int* submits, SecurityKeyUI::Values* seen)
{
    SecurityKeyUI::Config config;
    config.title = "Change";
    config.fields.push_back(
        {"key", "Key", [](const QString& text, const SecurityKeyUI::Values&) -> std::optional<QString> {
             // Two characters fail and three pass. An empty text never gets here, because the
             // card's own required check answers first.
             if (text.size() < 3)
                 return QStringLiteral("Too short");
             return std::nullopt;
         }});
    config.fields.push_back(
        {"again", "Again", [](const QString& text, const SecurityKeyUI::Values& all) -> std::optional<QString> {
             // Compares with the current text of the first field, so this result can change
             // although only "key" was edited.
             if (text != all.value("key"))
                 return QStringLiteral("Keys differ");
             return std::nullopt;
         }});
    // Without a validator the field has just the card's rule that it must not be empty.
    config.fields.push_back({"note", "Note", {}});
    config.clearFields = {"note"};
    // The handler never suspends, so a submit() that reaches it has finished by the time the call
    // returns. The tests can therefore check the count on the next line. Both pointers must
    // outlive the card.
    config.onSubmit = [submits, seen](SecurityKeyUI::Values values) -> QCoro::Task<void> {
        ++*submits;
        *seen = values;
        co_return;
    };
    return config;
}

} // namespace

TEST(SecurityKeyUI, ChecksTheWholeFormOnEveryEditAndSubmitsOnlyWhenAllPass)
{
    int submits = 0;
    SecurityKeyUI::Values seen;
    SecurityKeyUI card(keyPairConfig(&submits, &seen));
    EXPECT_EQ(card.webIdText(), "Not logged in");
    // Hidden is the default; "note" is false because it is listed in clearFields.
    EXPECT_EQ(card.fieldHidden(), (QVariantList{true, true, false}));
    EXPECT_FALSE(card.canSubmit());
    EXPECT_EQ(card.errors(), (QStringList{"", "", ""})) << "no message before the user has typed";
    EXPECT_EQ(card.submitBlockedReason(), "Key: " + kFieldRequiredText) << "but the disabled Submit says why";

    card.setText(0, "ab");
    // Only the edited field is touched, so the other two fail silently: "again" and "note" are
    // still empty.
    EXPECT_EQ(card.errors(), (QStringList{"Too short", "", ""}));
    card.setText(0, "abc");
    card.setText(1, "abd");
    EXPECT_EQ(card.errors(), (QStringList{"", "Keys differ", ""}));
    // Editing the first field re-checks the second.
    card.setText(0, "abd");
    // The second field was not edited in this step. It passes because its rule ran again against
    // the new "abd".
    EXPECT_EQ(card.errors(), (QStringList{"", "", ""}));
    EXPECT_FALSE(card.canSubmit()) << "the note is still empty";
    // The first two fields pass now, so the search for a silent failing field reaches the third.
    EXPECT_EQ(card.submitBlockedReason(), "Note: " + kFieldRequiredText);

    // A submit before everything passes shows every message and calls nothing.
    card.submit();
    // The refused submit marks the fields as touched, which brings out the message of the note
    // that was never edited.
    EXPECT_EQ(card.errors(), (QStringList{"", "", kFieldRequiredText}));
    EXPECT_EQ(card.submitBlockedReason(), "") << "the field itself says it now";
    EXPECT_EQ(submits, 0);

    card.setText(2, "n");
    EXPECT_TRUE(card.canSubmit());
    card.submit();
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(seen, (SecurityKeyUI::Values{{"key", "abd"}, {"again", "abd"}, {"note", "n"}}));

    // A refused value stays marked until the field is edited again.
    card.markInvalid("key", "Incorrect Security Key");
    // The text "abd" still passes the field's own rule; the forced message alone makes the card
    // invalid and stops the next submit.
    EXPECT_EQ(card.errors().at(0), "Incorrect Security Key");
    EXPECT_FALSE(card.canSubmit());
    card.submit();
    EXPECT_EQ(submits, 1);
    // This edit lifts the forced message but leaves "again" at "abd", which no longer matches. The
    // second edit is needed before the form passes.
    card.setText(0, "abdx");
    card.setText(1, "abdx");
    EXPECT_TRUE(card.canSubmit());

    QSignalSpy clearedSpy(&card, &SecurityKeyUI::cleared);
    card.clearTexts();
    EXPECT_EQ(clearedSpy.count(), 1);
    EXPECT_FALSE(card.canSubmit());
    // The required rule fails for each field again, but clearing also reset the touched marks, so
    // no message shows.
    EXPECT_EQ(card.errors(), (QStringList{"", "", ""}));
}

TEST(SecurityKeyUI, OneSubmitAtATimeAndNoCancelWhileItRuns)
{
    SecurityKeyUI::Config config;
    config.fields.push_back({"k", "K", {}});
    config.displayMode = SecurityKeyUI::DisplayMode::dialog;
    int started = 0;
    // Holds the handler open: it suspends until this object's name changes, which lets the test
    // act in the middle of a submit.
    QObject gate;
    config.onSubmit = [&](SecurityKeyUI::Values) -> QCoro::Task<void> {
        ++started;
        co_await qCoro(&gate, &QObject::objectNameChanged);
    };
    SecurityKeyUI card(std::move(config));
    QSignalSpy closes(&card, &SecurityKeyUI::closeRequested);
    card.setText(0, "x");
    card.submit();
    EXPECT_TRUE(card.submitting());
    EXPECT_FALSE(card.canSubmit());
    // Both calls must return early because the first submit is still suspended: the handler count
    // stays at 1 and no close is requested.
    card.submit();
    card.cancel();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(closes.count(), 0);
    gate.setObjectName("go");
    // The handler may resume through the event loop, so events are processed until the flag drops.
    // The limit of 100 rounds turns a submit that never ends into a failed check instead of a
    // hang.
    for (int i = 0; i < 100 && card.submitting(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(card.submitting());
    // The same call that was ignored during the submit now closes the card, so the block ends with
    // the submit.
    card.cancel();
    EXPECT_EQ(closes.count(), 1);
}

TEST(SecurityKeyUI, CancelClosesOrReturnsByMode)
{
    struct Case {
        SecurityKeyUI::DisplayMode mode;
        bool cancelPops;
        int closes;
        int returns;
    };
    // Dialog mode closes whatever cancelPops says. Full screen closes with cancelPops set and
    // otherwise asks to return, so each case expects exactly one of the two signals.
    const Case cases[] = {
        {SecurityKeyUI::DisplayMode::dialog, false, 1, 0},
        {SecurityKeyUI::DisplayMode::fullscreen, true, 1, 0},
        {SecurityKeyUI::DisplayMode::fullscreen, false, 0, 1},
    };
    for (const Case& c : cases) {
        // No fields are needed, since cancel() looks only at the submitting flag, the display mode
        // and cancelPops.
        SecurityKeyUI::Config config;
        config.displayMode = c.mode;
        config.cancelPops = c.cancelPops;
        SecurityKeyUI card(std::move(config));
        QSignalSpy closes(&card, &SecurityKeyUI::closeRequested);
        QSignalSpy returns(&card, &SecurityKeyUI::returnRequested);
        card.cancel();
        EXPECT_EQ(closes.count(), c.closes) << int(c.mode) << c.cancelPops;
        EXPECT_EQ(returns.count(), c.returns) << int(c.mode) << c.cancelPops;
    }
}

TEST(RegisterRules, EachFieldsMessage)
{
    struct Case {
        const char* key;
        QString text;
        QString error; // empty: passes
    };
    // Only the repeat rule needs another field's text, so the password is the one entry given.
    const SecurityKeyUI::Values all{{"new_password", "long enough"}};
    // The cases sit on the edges of the rules: "seven77" has 7 characters and fails while
    // "eight888" has 8 and passes, "long enougH" differs from the password only in the case of its
    // last letter, and "someone@example" passes without a dot after the @. The last pod name uses
    // each permitted punctuation mark once.
    const Case cases[] = {
        {"account_email", "", "Please enter an email address."},
        {"account_email", "someone.example", "Please enter a valid email address."},
        {"account_email", "someone@example", ""},
        {"new_password", "", "Please enter a password."},
        {"new_password", "seven77", "Password must be at least 8 characters."},
        {"new_password", "eight888", ""},
        {"new_password_repeat", "long enougH", "Passwords do not match."},
        {"new_password_repeat", "long enough", ""},
        {"pod_name", "", "Please enter a Pod name."},
        {"pod_name", "my pod", "Pod name may only contain letters, digits, hyphens, underscores, tildes, and dots."},
        {"pod_name", "pod/x", "Pod name may only contain letters, digits, hyphens, underscores, tildes, and dots."},
        {"pod_name", "My-pod_1.x~", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registerFieldError(c.key, c.text, all).value_or(QString()), c.error)
            << c.key << " " << c.text.toStdString();
}

TEST(RegisterRules, TheCardHidesOnlyThePasswords)
{
    const std::unique_ptr<SecurityKeyUI> card
        = makeCreateAccountCard("http://localhost:3000/", std::make_shared<bool>());
    EXPECT_EQ(card->title(), "Create Account");
    // The server address appears in the message exactly as it was passed in, including its final
    // slash.
    EXPECT_EQ(card->message(),
        "Create a new account on http://localhost:3000/.\nEnter an email address, a password, "
        "and the name for your new Pod.");
    EXPECT_EQ(card->fieldLabels(), (QStringList{"Email Address", "Password", "Repeat Password", "Pod Name"}));
    // The order follows the labels above: the e-mail and the pod name are readable, the two
    // passwords are hidden.
    EXPECT_EQ(card->fieldHidden(), (QVariantList{false, true, true, false}));
}

class FormCardView : public QuickFixture {
protected:
    // Runs once before the first test of the suite, so accessibility is already active when the
    // page loads and its fields are queried through QAccessible.
    static void SetUpTestSuite() { QAccessible::setActive(true); }
};

TEST_F(FormCardView, TabSkipsTheEyeButtonsAndEnterSubmits)
{
    int submits = 0;
    SecurityKeyUI::Values seen;
    SecurityKeyUI card(keyPairConfig(&submits, &seen));
    // The card reaches the QML as a plain QObject in the page's "model" property, which the view
    // reads through its parent.
    QQuickItem* page = load("import QtQuick\nimport Tessary.UiKit\nItem { property var model\n"
                            "SecurityKeyCard { objectName: \"view\"; card: parent.model; width: 480 } }",
        {{"model", QVariant::fromValue<QObject*>(&card)}});
    ASSERT_NE(page, nullptr);
    auto* view = page->findChild<QQuickItem*>("view");
    ASSERT_NE(view, nullptr);
    // Focus has to start in the first field, because the typing and Tab steps below go to
    // whichever item has the focus.
    QMetaObject::invokeMethod(view, "focusFirstField");
    auto* key = findItem(page, "field_key");
    auto* again = findItem(page, "field_again");
    auto* note = findItem(page, "field_note");
    auto* submit = findItem(page, "submitButton");
    ASSERT_TRUE(key && again && note && submit);
    EXPECT_TRUE(key->hasActiveFocus());
    // The name and the password state are read from the inner control that each item exposes as
    // "field", the object a screen reader would meet. Only the note must not report itself as a
    // password.
    for (QQuickItem* field : {key, again, note}) {
        QAccessibleInterface* accessible
            = QAccessible::queryAccessibleInterface(field->property("field").value<QObject*>());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), field == key ? "Key" : field == again ? "Again" : "Note");
        EXPECT_EQ(accessible->state().passwordEdit, field != note);
    }
    // The numbers are those of TextInput.EchoMode: 0 is Normal and 2 is Password.
    const auto echoMode
        = [](QQuickItem* field) { return field->property("field").value<QObject*>()->property("echoMode").toInt(); };
    EXPECT_EQ(echoMode(key), 2) << "hidden like a password";
    EXPECT_EQ(echoMode(note), 0);
    EXPECT_FALSE(submit->isEnabled());

    // Three characters are just enough for the key rule, and the same text must follow in the
    // second field to satisfy the repeat rule.
    typeText("abc");
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(again->hasActiveFocus()) << "the eye button is not a Tab stop";
    typeText("abc");
    QTest::keyClick(window.get(), Qt::Key_Tab);
    EXPECT_TRUE(note->hasActiveFocus());
    typeText("n");
    EXPECT_TRUE(submit->isEnabled());
    // The focus is still in the note, so this shows that Return submits from a text field without
    // the button being focused.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(seen.value("again"), "abc");

    // The eye shows the text; the form keeps its focus.
    QQuickItem* eye = findItem(key, "passwordEye");
    ASSERT_NE(eye, nullptr);
    // The click needs window coordinates, so the centre of the eye is mapped from its own
    // coordinates to the scene.
    const QPointF centre = eye->mapToScene(QPointF(eye->width() / 2, eye->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(echoMode(key), 0);
    // The click must not move the focus to the eye or to the key field; it stays where the last
    // typing happened.
    EXPECT_TRUE(note->hasActiveFocus());

    card.clearTexts();
    // The card cannot write into the QML fields itself, so this checks that the view empties its
    // field when the card drops the texts.
    EXPECT_EQ(key->property("text").toString(), "");
    EXPECT_FALSE(submit->isEnabled());
}

TEST(ChangeKeyRules, ANewKeyEqualToTheCurrentOneIsRefusedBeforeAnyPodAccess)
{
    const std::unique_ptr<SecurityKeyUI> card = makeChangeKeyCard(std::make_shared<bool>());
    EXPECT_EQ(
        card->fieldLabels(), (QStringList{"Current Security Key", "New Security Key", "Repeat New Security Key"}));
    EXPECT_EQ(card->fieldHidden(), (QVariantList{true, true, true}));
    card->setText(0, "same");
    card->setText(1, "same");
    card->setText(2, "same");
    EXPECT_FALSE(card->canSubmit());
    // The repeat field matches the new key here, so the refusal comes from comparing the new key
    // with the current one.
    EXPECT_EQ(card->errors().at(1), "New security key is identical to current security key.");
    card->setText(2, "other");
    // The repeat is set first and the new key second, so the mismatch between "other" and "other2"
    // must come from rechecking a field that was not the last one edited.
    card->setText(1, "other2");
    EXPECT_EQ(card->errors().at(2), "New security keys do not match.");
    card->setText(2, "other2");
    EXPECT_TRUE(card->canSubmit());
}

TEST(KeyFileRows, NamedAfterTheHashLaterOnesWin)
{
    // "iv" occurs under both subjects, so the later "3" replaces "1" in a single row, while "salt"
    // keeps its only value. The predicate without a hash yields no row, which leaves two rows from
    // four statements.
    const QVariantList rows = keyFileRows("@prefix t: <http://x/terms#> .\n"
                                          "<http://h/a> t:iv \"1\" ; t:salt \"2\" ; <http://y/noHash> \"z\" .\n"
                                          "<http://h/b> t:iv \"3\" .\n");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toMap().value("name"), "iv");
    EXPECT_EQ(rows.at(0).toMap().value("value"), "3");
    EXPECT_EQ(rows.at(1).toMap().value("name"), "salt");
    EXPECT_EQ(rows.at(1).toMap().value("value"), "2");
}
