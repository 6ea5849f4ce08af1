/*
 * Decides whether a number field's text reads as a figure and words the messages about it, with
 * every check going through read so that one parsing rule decides them all.
 */
#include "app/pages/number_text.h"

#include "app/models/money_format.h"

namespace tessary::number_text {

std::optional<double> read(const QString& text)
{
    return money_format::parseNum(text);
}

bool blankOrNumber(const QString& text)
{
    return text.trimmed().isEmpty() || read(text).has_value();
}

QString requiredMessage(const QString& text, bool showErrors)
{
    if (read(text))
        return {};
    // Text of only spaces counts as empty, staying quiet until showErrors is set.
    return (showErrors || !text.trimmed().isEmpty()) ? kMessage : QString();
}

QString optionalMessage(const QString& text)
{
    return blankOrNumber(text) ? QString() : kMessage;
}

QString needsNumber(const QString& label)
{
    return label + QStringLiteral(" needs a number.");
}

QString numberOrEmpty(const QString& label)
{
    return label + QStringLiteral(" must be a number or left empty.");
}

} // namespace tessary::number_text
