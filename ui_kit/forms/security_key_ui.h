#pragma once

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace tessary::ui {

// The form card behind the key prompt, the key dialogs and the Register dialog: a heading, who is
// logged in, a message, text fields checked by their own rules, then Cancel and Submit. The QML
// card only shows this state and forwards each edit; the rules and the submit live here.
class SecurityKeyUI : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flow that shows it")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString webIdText READ webIdText CONSTANT)
    Q_PROPERTY(DisplayMode displayMode READ displayMode CONSTANT)
    Q_PROPERTY(int fieldCount READ fieldCount CONSTANT)
    Q_PROPERTY(QStringList fieldKeys READ fieldKeys CONSTANT)
    Q_PROPERTY(QStringList fieldLabels READ fieldLabels CONSTANT)
    Q_PROPERTY(QVariantList fieldHidden READ fieldHidden CONSTANT)
    Q_PROPERTY(QStringList errors READ errors NOTIFY validityChanged)
    Q_PROPERTY(bool allValid READ allValid NOTIFY validityChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY validityChanged)
    // Why Submit is disabled when no field says so yet: the first such field's label and message.
    Q_PROPERTY(QString submitBlockedReason READ submitBlockedReason NOTIFY validityChanged)
    // Bumped when the entered texts are dropped (the QML fields empty themselves).
    Q_PROPERTY(int clearCount READ clearCount NOTIFY cleared)

public:
    enum class DisplayMode { dialog, fullscreen };
    Q_ENUM(DisplayMode)

    using Values = QMap<QString, QString>;
    // A field's own rule: an error text for the entered text, or nothing when it passes. It also
    // sees the other fields' texts (for a repeated key or password).
    using Validator = std::function<std::optional<QString>(const QString& text, const Values& all)>;
    struct Field {
        QString key;
        QString label;
        Validator validate;
    };
    using SubmitHandler = std::function<QCoro::Task<void>(Values)>;

    struct Config {
        QString webId;
        QString title;
        QString message;
        std::vector<Field> fields;
        SubmitHandler onSubmit;
        DisplayMode displayMode = DisplayMode::dialog;
        bool cancelPops = false;
        QSet<QString> clearFields; // shown in clear; every other field is hidden like a password
    };

    explicit SecurityKeyUI(Config config, QObject* parent = nullptr);

    QString title() const { return _config.title; }
    QString message() const { return _config.message; }
    QString webIdText() const;
    DisplayMode displayMode() const { return _config.displayMode; }
    int fieldCount() const { return int(_config.fields.size()); }
    QStringList fieldKeys() const;
    QStringList fieldLabels() const;
    QVariantList fieldHidden() const;
    QStringList errors() const;
    bool allValid() const;
    bool submitting() const { return _submitting; }
    bool canSubmit() const { return allValid() && !_submitting; }
    QString submitBlockedReason() const;
    int clearCount() const { return _clearCount; }

    // One edit of field `index`: the whole form is checked again.
    Q_INVOKABLE void setText(int index, const QString& text);
    // Submit (button or Enter): refused while not valid or already submitting.
    Q_INVOKABLE void submit() { submitTask(); }
    Q_INVOKABLE void cancel();

    QCoro::Task<void> submitTask();
    // Marks a field invalid with `message` (a key the pod refused) until its next edit.
    void markInvalid(const QString& key, const QString& message);
    // Drops the entered texts (the key fields empty again).
    void clearTexts();
    void setSubmitHandler(SubmitHandler handler) { _config.onSubmit = std::move(handler); }
    // Asks whoever shows the card to close it.
    void close() { Q_EMIT closeRequested(); }

    Values values() const;

    // The card's rule for one field: never empty, then the field's own rule; empty when it passes.
    static QString fieldError(const Field& field, const QString& text, const Values& all);

Q_SIGNALS:
    void validityChanged();
    void submittingChanged();
    void cleared();
    // Dialog mode, or full screen with cancelPops: the card closes.
    void closeRequested();
    // Full screen without cancelPops: back to the screen the card was shown over.
    void returnRequested();

private:
    void validate();
    void setSubmitting(bool submitting);

    Config _config;
    QStringList _texts;
    std::vector<bool> _valid;
    std::vector<bool> _touched;
    QStringList _ruleErrors;
    QMap<QString, QString> _forcedErrors;
    bool _submitting = false;
    int _clearCount = 0;
};

// The card's first rule for every field.
inline const QString kFieldRequiredText = QStringLiteral("This field cannot be empty.");

} // namespace tessary::ui
