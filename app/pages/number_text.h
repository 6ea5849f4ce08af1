#pragma once

#include <QString>

#include <optional>

namespace tessary::number_text {

// The message under a number field while its text does not read.
inline const QString kMessage = QStringLiteral("Number");

// The field's figure, by the money form's reading rule.
std::optional<double> read(const QString& text);
bool blankOrNumber(const QString& text);

// "Number" as soon as a required field's text does not read, and under an empty one once a Save
// was tried (`showErrors`); empty otherwise.
QString requiredMessage(const QString& text, bool showErrors);
// "Number" while an optional field holds text that does not read.
QString optionalMessage(const QString& text);

// Why Save waits for a field, in words.
QString needsNumber(const QString& label);
QString numberOrEmpty(const QString& label);

} // namespace tessary::number_text
