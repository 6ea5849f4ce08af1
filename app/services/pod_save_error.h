#pragma once

#include <QString>

#include <stdexcept>

namespace tessary {

// A change that could not be saved to the pod (or was refused while the stored accounts are
// unread). what() is "Exception: " + the save's error text, the form the pages report.
class PodSaveError : public std::runtime_error {
public:
    explicit PodSaveError(const QString& reason)
        : std::runtime_error((QStringLiteral("Exception: ") + reason).toStdString())
        , _reason(reason)
    {
    }

    const QString& reason() const noexcept { return _reason; }

private:
    QString _reason;
};

} // namespace tessary
