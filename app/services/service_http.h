#pragma once

#include "app/models/date_time.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace tessary {

// The local current time, replaceable so that staleness can be tested at exact ages.
using Clock = std::function<DateTime()>;

// What each outside service keeps for its requests: the clock and the request time-out.
struct ServiceTiming {
    Clock clock;
    std::chrono::milliseconds timeout{10000};
    DateTime now() const { return clock ? clock() : DateTime::now(); }
};

// One line of the services' debug log.
void serviceLog(const QString& line);

struct HttpAnswer {
    std::optional<int> status; // absent when no HTTP answer arrived (no network, time-out…)
    QByteArray body;
    QString errorText; // why no answer arrived
};

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One GET through the process's network manager for outside services; never throws.
QCoro::Task<HttpAnswer> httpGet(QUrl url, HttpHeaders headers, std::chrono::milliseconds timeout);

// scheme://host[:port] of an outside service: the environment variable when set, else the
// preference under `settingKey`, else the default.
QString serviceBaseUrl(const char* environmentVariable, const char* settingKey, const QString& defaultUrl);

} // namespace tessary
