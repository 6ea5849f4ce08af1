#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace tessary::ui {

// The channel through which pages and background tasks report a failed save.
// Reports not yet taken by the listener are kept in order, so two reports in a row are both shown;
// `latest` is the newest of them (empty when none is waiting).
class SolidWriteFailures : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString latest READ latest NOTIFY latestChanged)

public:
    SolidWriteFailures() = default;
    static SolidWriteFailures& instance();

    // What happened in words, and the technical account shown only on asking.
    struct Report {
        QString text;
        QString details;
    };

    QString latest() const { return _waiting.isEmpty() ? QString() : _waiting.last().text; }
    bool hasWaiting() const { return !_waiting.isEmpty(); }

    Q_INVOKABLE void report(const QString& text, const QString& details = {});
    // Hands out the oldest waiting report and forgets it; empty when none is waiting.
    Report takeReport();
    // Its text only.
    Q_INVOKABLE QString take() { return takeReport().text; }

    // Reports "Failed <what>.\n\n" with the operation's non-empty result or its error.
    QCoro::Task<void> watch(QCoro::Task<std::optional<QString>> operation, QString what);

Q_SIGNALS:
    void latestChanged();

private:
    QList<Report> _waiting;
};

} // namespace tessary::ui
