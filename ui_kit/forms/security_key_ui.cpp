/*
 * Keeps the form's state in lists that share the index of the configured fields: text, rule
 * message, validity and whether the user touched it. An edit, an outside refusal or a clearing
 * ends in validate(), which rechecks the whole form and emits validityChanged so that bindings
 * read the getters again. Outside messages sit in a map by field key and override the rule
 * messages. submitTask() validates once more and awaits the handler, while the submitting flag
 * blocks a second submit and cancel.
 */
#include "ui_kit/forms/security_key_ui.h"

#include <QDebug>

#include <exception>

namespace tessary::ui {

SecurityKeyUI::SecurityKeyUI(Config config, QObject* parent) : QObject(parent), _config(std::move(config))
{
    // The lists get one entry per field here and keep that size, so an index below fieldCount()
    // fits each of them. The closing validate() stores the messages of the empty form, which
    // submitBlockedReason() needs before the first edit.
    const int n = fieldCount();
    for (int i = 0; i < n; ++i) {
        _texts.append(QString());
        _ruleErrors.append(QString());
    }
    _valid.assign(std::size_t(n), false);
    _touched.assign(std::size_t(n), false);
    validate();
}

QString SecurityKeyUI::webIdText() const
{
    return _config.webId.isEmpty() ? QStringLiteral("Not logged in") : _config.webId;
}

QStringList SecurityKeyUI::fieldKeys() const
{
    QStringList keys;
    for (const Field& field : _config.fields)
        keys.append(field.key);
    return keys;
}

QStringList SecurityKeyUI::fieldLabels() const
{
    QStringList labels;
    for (const Field& field : _config.fields)
        labels.append(field.label);
    return labels;
}

QVariantList SecurityKeyUI::fieldHidden() const
{
    QVariantList hidden;
    for (const Field& field : _config.fields)
        hidden.append(!_config.clearFields.contains(field.key));
    return hidden;
}

QStringList SecurityKeyUI::errors() const
{
    // A rule's message shows once the user has edited the field (or tried to submit); a message
    // from outside (a refused key) shows at once.
    QStringList shown;
    for (int i = 0; i < fieldCount(); ++i) {
        const QString forced = _forcedErrors.value(_config.fields[std::size_t(i)].key);
        if (!forced.isEmpty())
            shown.append(forced);
        else
            shown.append(_touched[std::size_t(i)] ? _ruleErrors[i] : QString());
    }
    return shown;
}

QString SecurityKeyUI::submitBlockedReason() const
{
    // Looks for the first failing field that shows no message of its own. An untouched form whose
    // first field is labelled Key gives "Key: This field cannot be empty."; once the failing
    // fields all show messages, the result is empty.
    const QStringList shown = errors();
    for (int i = 0; i < fieldCount(); ++i)
        if (!_valid[std::size_t(i)] && shown[i].isEmpty())
            return _config.fields[std::size_t(i)].label + QStringLiteral(": ") + _ruleErrors[i];
    return {};
}

bool SecurityKeyUI::allValid() const
{
    for (bool valid : _valid)
        if (!valid)
            return false;
    return true;
}

SecurityKeyUI::Values SecurityKeyUI::values() const
{
    Values all;
    for (int i = 0; i < fieldCount(); ++i)
        all.insert(_config.fields[std::size_t(i)].key, _texts[i]);
    return all;
}

QString SecurityKeyUI::fieldError(const Field& field, const QString& text, const Values& all)
{
    if (text.isEmpty())
        return kFieldRequiredText;
    return field.validate ? field.validate(text, all).value_or(QString()) : QString();
}

void SecurityKeyUI::validate()
{
    const Values all = values();
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& field = _config.fields[std::size_t(i)];
        const QString error = fieldError(field, _texts[i], all);
        _ruleErrors[i] = error;
        // A forced message keeps the field invalid even when its text passes the rules, so a
        // refused value cannot be submitted again unchanged.
        _valid[std::size_t(i)] = error.isEmpty() && !_forcedErrors.contains(field.key);
    }
    Q_EMIT validityChanged();
}

void SecurityKeyUI::setText(int index, const QString& text)
{
    if (index < 0 || index >= fieldCount())
        return;
    // The same text set again is no edit: it neither marks the field touched nor lifts its forced
    // message.
    const bool changed = _texts[index] != text;
    _texts[index] = text;
    if (changed) {
        _touched[std::size_t(index)] = true;
        _forcedErrors.remove(_config.fields[std::size_t(index)].key);
    }
    validate();
}

void SecurityKeyUI::markInvalid(const QString& key, const QString& message)
{
    _forcedErrors.insert(key, message);
    validate();
}

void SecurityKeyUI::clearTexts()
{
    for (QString& text : _texts)
        text.clear();
    std::fill(_touched.begin(), _touched.end(), false);
    _forcedErrors.clear();
    ++_clearCount;
    // The texts are already empty here, so a field that answers with setText(i, "") counts as
    // unchanged and stays untouched.
    Q_EMIT cleared();
    validate();
}

void SecurityKeyUI::setSubmitting(bool submitting)
{
    if (_submitting == submitting)
        return;
    _submitting = submitting;
    Q_EMIT submittingChanged();
    // canSubmit also depends on _submitting but notifies through validityChanged, so both signals
    // are needed.
    Q_EMIT validityChanged();
}

void SecurityKeyUI::cancel()
{
    if (_submitting)
        return;
    if (_config.displayMode == DisplayMode::dialog || _config.cancelPops)
        Q_EMIT closeRequested();
    else
        Q_EMIT returnRequested();
}

QCoro::Task<void> SecurityKeyUI::submitTask()
{
    if (_submitting)
        co_return;
    validate();
    if (!allValid()) {
        // Show every rule's message, not only those of the fields edited so far.
        std::fill(_touched.begin(), _touched.end(), true);
        Q_EMIT validityChanged();
        co_return;
    }
    const Values entered = values();
    for (auto it = entered.begin(); it != entered.end(); ++it) {
        if (it.value().isEmpty()) {
            qWarning().noquote() << it.key() + QStringLiteral(" is null");
            co_return;
        }
    }
    if (!_config.onSubmit)
        co_return;
    // The card may be deleted while the handler is suspended, so the flag is reset only through
    // this pointer.
    QPointer<SecurityKeyUI> self(this);
    const SubmitHandler handler = _config.onSubmit; // the card may go while the handler runs
    setSubmitting(true);
    try {
        co_await handler(entered);
    } catch (const std::exception& error) {
        // The exception ends here, so the reset below still runs and the form can be submitted
        // again.
        qWarning().noquote() << QStringLiteral("[SecurityKeyUI] submit error: ") + QString::fromUtf8(error.what());
    }
    if (self)
        self->setSubmitting(false);
}

} // namespace tessary::ui
