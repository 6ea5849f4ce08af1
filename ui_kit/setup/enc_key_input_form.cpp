/*
 * Holds the typed key and its retyped copy and turns them into error texts by the field rules of
 * SecurityKeyUI. Edits just store their text until validate() sets _checked; from then on setKey()
 * and setRetype() run check() again, which works out both errors and emits errorsChanged.
 */
#include "ui_kit/setup/enc_key_input_form.h"

#include "ui_kit/forms/security_key_ui.h"

namespace tessary::ui {

EncKeyInputForm::EncKeyInputForm(bool showRetype, QObject* parent) : QObject(parent), _showRetype(showRetype) { }

QString EncKeyInputForm::keyTip()
{
    return QStringLiteral("**Security Key**\n\nA security key can be any string of characters that you can remember. "
                          "The longer the better, with a mix of characters.");
}

QString EncKeyInputForm::retypeTip()
{
    return QStringLiteral("**Retype Security Key**\n\nPlease retype your security key to ensure it is correct. We ask "
                          "this to protect against loss of your data.");
}

void EncKeyInputForm::setKey(const QString& key)
{
    _key = key;
    // A new key can also change the retype error: with "abc" in both fields, editing the key to
    // "abcd" brings up the mismatch.
    if (_checked)
        check();
}

void EncKeyInputForm::setRetype(const QString& retype)
{
    _retype = retype;
    if (_checked)
        check();
}

bool EncKeyInputForm::validate()
{
    _checked = true;
    check();
    return _keyError.isEmpty() && _retypeError.isEmpty();
}

void EncKeyInputForm::check()
{
    // The key card's rules: both fields required, the retyped key equal to the key.
    static const SecurityKeyUI::Field keyRule{keyField, keyLabel(), {}};
    // The rule can be static because it captures nothing; the key to compare with arrives through
    // `all`.
    static const SecurityKeyUI::Field retypeRule{retypeField, retypeLabel(),
        [](const QString& text, const SecurityKeyUI::Values& all) -> std::optional<QString> {
            if (text != all.value(keyField))
                return QStringLiteral("Security keys do not match");
            return std::nullopt;
        }};
    const SecurityKeyUI::Values all{{keyField, _key}, {retypeField, _retype}};
    _keyError = SecurityKeyUI::fieldError(keyRule, _key, all);
    // Without a retype field its error stays empty, so validate() depends on the key alone.
    _retypeError = _showRetype ? SecurityKeyUI::fieldError(retypeRule, _retype, all) : QString();
    Q_EMIT errorsChanged();
}

} // namespace tessary::ui
