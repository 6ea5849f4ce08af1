#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace tessary::ui {

// One title-bar button as the user arranged it.
struct SolidAppBarActionItem {
    QString id;
    QString label;
    QString icon;
    bool showInOverflow = false;
    bool isVisible = true;
    int order = 0;

    bool operator==(const SolidAppBarActionItem&) const = default;

    QVariantMap toMap() const;
};

using SolidAppBarActionItems = QList<SolidAppBarActionItem>;

namespace AppBarActions {

inline constexpr const char* themeToggleId = "theme_toggle";
inline constexpr const char* aboutId = "about";
inline constexpr int aboutOrder = 999999;

// The identifier of the app's action number `index`.
QString actionId(int index);

// The order a button takes when the layout is reset: theme first, the app's actions by their
// index, about last, anything else between.
int defaultOrder(const QString& id);

// The buttons the frame offers, in their first order: theme (when shown), the actions, about.
SolidAppBarActionItems known(bool themeToggle, const QStringList& actionLabels, const QStringList& actionIcons);

// The list the title bar works from: the defaults when nothing is stored, else the stored items
// with every missing default appended after the highest stored order.
SolidAppBarActionItems bootstrap(const SolidAppBarActionItems& stored, const SolidAppBarActionItems& defaults);

// Every default with the stored visibility, overflow and order of the same identifier, sorted by
// order.
SolidAppBarActionItems mergeStored(const SolidAppBarActionItems& stored, const SolidAppBarActionItems& defaults);

// The defaults reset: visible, in the bar, by their default order, then numbered 0, 1, …
SolidAppBarActionItems restoredDefaults(SolidAppBarActionItems items);

// Renumbers the orders 0, 1, … in list order.
void renumber(SolidAppBarActionItems& items);

QString toJson(const SolidAppBarActionItems& items);
// The stored text read back against the known items: unknown identifiers dropped, missing fields
// defaulted, icons from the known item. Text that is not such a list is logged and reads as empty.
SolidAppBarActionItems fromJson(const QString& json, const SolidAppBarActionItems& known);
// As fromJson, keeping every entry with an identifier (the known items are not known yet).
SolidAppBarActionItems parseUnchecked(const QString& json);

} // namespace AppBarActions

} // namespace tessary::ui
