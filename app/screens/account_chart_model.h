#pragma once

#include "app/models/account_series.h"
#include "app/screens/chart_geometry.h"

#include <QObject>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// The small chart above an account's history: its balance (a holding's value, with the price on
// a second axis) after every entry, from the first entry to now.
class AccountChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the account history popup")
    Q_PROPERTY(QSizeF plotSize READ plotSize WRITE setPlotSize NOTIFY changed)
    Q_PROPERTY(bool hasData READ hasData NOTIFY accountChanged)
    Q_PROPERTY(bool holding READ holding NOTIFY accountChanged)
    Q_PROPERTY(QString name READ name NOTIFY accountChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList valueLines READ valueLines NOTIFY changed)
    Q_PROPERTY(QVariantList priceLines READ priceLines NOTIFY changed)
    Q_PROPERTY(QVariantList valueTicks READ valueTicks NOTIFY changed)
    Q_PROPERTY(QVariantList priceTicks READ priceTicks NOTIFY changed)
    Q_PROPERTY(QVariantList timeTicks READ timeTicks NOTIFY changed)

public:
    explicit AccountChartModel(QObject* parent = nullptr);

    void setAccount(
        const std::optional<Account>& account, const RateOnDay& rates, const DateTime& now = DateTime::now());

    QSizeF plotSize() const { return _size; }
    void setPlotSize(const QSizeF& size);
    bool hasData() const { return !_series.points.isEmpty(); }
    bool holding() const { return _series.type == AccountType::shares; }
    QString name() const;
    QString summary() const { return _summary; }
    QVariantList valueLines() const { return _valueLines; }
    QVariantList priceLines() const { return _priceLines; }
    QVariantList valueTicks() const { return _valueTicks; }
    QVariantList priceTicks() const { return _priceTicks; }
    QVariantList timeTicks() const { return _timeTicks; }

    // The entry nearest to that x; empty when there is none.
    Q_INVOKABLE QString entryAt(qreal x) const;

Q_SIGNALS:
    void changed(); // the shapes and texts
    void accountChanged();

private:
    void layout();

    AccountSeries _series;
    DateTime _now;
    QSizeF _size{600, 120};
    chart::Frame _frame;
    QString _summary;
    QVariantList _valueLines;
    QVariantList _priceLines;
    QVariantList _valueTicks;
    QVariantList _priceTicks;
    QVariantList _timeTicks;
};

} // namespace tessary
