/*
 * Builds, merges, orders and stores the list of title-bar buttons. A layout is saved by toJson
 * without its icons; fromJson reads it back, drops the entries that are not among the known items
 * and takes the icons from those. bootstrap and mergeStored then reconcile the stored list with
 * the defaults, joining the two by id. The functions keep no state between calls, so the caller
 * holds the current list and passes it in each time.
 */
#include "ui_kit/scaffold/app_bar_actions.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace tessary::ui {

QVariantMap SolidAppBarActionItem::toMap() const
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("icon"), icon},
        {QStringLiteral("showInOverflow"), showInOverflow}, {QStringLiteral("isVisible"), isVisible},
        {QStringLiteral("order"), order}};
}

namespace AppBarActions {
namespace {

bool containsId(const SolidAppBarActionItems& items, const QString& id)
{
    return std::any_of(items.begin(), items.end(), [&](const SolidAppBarActionItem& i) { return i.id == id; });
}

// The sort is stable, so items with equal orders keep their place in the list. This matters
// because items fresh from known() all carry order 0.
void sortByOrder(SolidAppBarActionItems& items)
{
    std::stable_sort(items.begin(), items.end(),
        [](const SolidAppBarActionItem& a, const SolidAppBarActionItem& b) { return a.order < b.order; });
}

// Gives nullopt, after a warning, when the text is not JSON or its top level is not an array. An
// empty array is a valid, empty result.
std::optional<SolidAppBarActionItems> parse(const QString& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning().noquote() << QStringLiteral("Error parsing stored AppBar actions: ")
                + (error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list"));
        return std::nullopt;
    }
    SolidAppBarActionItems items;
    for (const QJsonValue& value : document.array()) {
        // An entry that is not an object becomes an empty object here, so it has no id and the
        // next test skips it.
        const QJsonObject object = value.toObject();
        if (!object.value(QStringLiteral("id")).isString())
            continue;
        SolidAppBarActionItem item;
        item.id = object.value(QStringLiteral("id")).toString();
        item.label = object.value(QStringLiteral("label")).toString();
        // A missing field or one of the wrong type takes the fallback: in the bar, visible, order
        // 0. The icon is not read, since toJson does not write it.
        item.showInOverflow = object.value(QStringLiteral("showInOverflow")).toBool(false);
        item.isVisible = object.value(QStringLiteral("isVisible")).toBool(true);
        item.order = object.value(QStringLiteral("order")).toInt(0);
        items.append(item);
    }
    return items;
}

} // namespace

QString actionId(int index)
{
    return QStringLiteral("action_") + QString::number(index);
}

int defaultOrder(const QString& id)
{
    if (id == QLatin1String(themeToggleId))
        return 0;
    if (id == QLatin1String(aboutId))
        return 900;
    // The 7 below is the length of "action_". For example "action_3" gives 103, while "action_x"
    // and "action_-2" both give 100.
    if (id.startsWith(QLatin1String("action_"))) {
        bool ok = false;
        const int n = id.mid(7).toInt(&ok);
        return ok && n >= 0 ? 100 + n : 100;
    }
    return 200;
}

SolidAppBarActionItems known(bool themeToggle, const QStringList& actionLabels, const QStringList& actionIcons)
{
    SolidAppBarActionItems items;
    if (themeToggle)
        items.append({QString::fromLatin1(themeToggleId), QStringLiteral("Theme Toggle"), QStringLiteral("dark_mode")});
    // value(i) gives an empty icon when there are fewer icons than labels, where at(i) would
    // assert. The orders stay at 0 until another function assigns them.
    for (int i = 0; i < actionLabels.size(); ++i)
        items.append({actionId(i), actionLabels.at(i), actionIcons.value(i)});
    items.append({QString::fromLatin1(aboutId), QStringLiteral("About"), QStringLiteral("info")});
    return items;
}

// A stored list that already holds every default id is returned untouched, including its list
// order and any extra ids.
SolidAppBarActionItems bootstrap(const SolidAppBarActionItems& stored, const SolidAppBarActionItems& defaults)
{
    const bool complete = !stored.isEmpty()
        && std::all_of(
            defaults.begin(), defaults.end(), [&](const SolidAppBarActionItem& d) { return containsId(stored, d.id); });
    if (complete)
        return stored;
    if (stored.isEmpty()) {
        SolidAppBarActionItems items = defaults;
        std::stable_sort(
            items.begin(), items.end(), [](const SolidAppBarActionItem& a, const SolidAppBarActionItem& b) {
                return defaultOrder(a.id) < defaultOrder(b.id);
            });
        for (int i = 0; i < items.size(); ++i) {
            items[i].isVisible = true;
            items[i].showInOverflow = false;
            // The other items get their position and about gets a fixed high order. Theme,
            // action_0 and about become 0, 1 and 999999.
            items[i].order = items[i].id == QLatin1String(aboutId) ? aboutOrder : i;
        }
        return items;
    }
    SolidAppBarActionItems items = stored;
    // Stored orders 0, 1 and 4 make this 4, so two missing defaults get 5 and 6. The new items go
    // to the end of the list; the list as a whole is not sorted here.
    int highest = 0;
    for (const SolidAppBarActionItem& item : stored)
        highest = std::max(highest, item.order);
    for (const SolidAppBarActionItem& d : defaults) {
        // The check runs against the growing list, so an id that occurs twice in the defaults is
        // added once.
        if (containsId(items, d.id))
            continue;
        SolidAppBarActionItem added = d;
        added.isVisible = true;
        added.showInOverflow = false;
        added.order = ++highest;
        items.append(added);
    }
    return items;
}

// Labels and icons come from the defaults, and stored ids without a default are dropped. A default
// with no stored entry keeps its own settings. If an id is stored twice, the last entry wins,
// because the inner loop does not stop at the first match.
SolidAppBarActionItems mergeStored(const SolidAppBarActionItems& stored, const SolidAppBarActionItems& defaults)
{
    SolidAppBarActionItems items = defaults;
    for (SolidAppBarActionItem& item : items) {
        for (const SolidAppBarActionItem& s : stored) {
            if (s.id != item.id)
                continue;
            item.showInOverflow = s.showInOverflow;
            item.isVisible = s.isVisible;
            item.order = s.order;
        }
    }
    sortByOrder(items);
    return items;
}

SolidAppBarActionItems restoredDefaults(SolidAppBarActionItems items)
{
    for (SolidAppBarActionItem& item : items) {
        item.isVisible = true;
        item.showInOverflow = false;
        item.order = defaultOrder(item.id);
    }
    // Sorting must come before renumbering, because renumber goes by list position alone. Theme,
    // action_0, action_1 and about have the orders 0, 100, 101 and 900 here and end with 0, 1, 2
    // and 3.
    sortByOrder(items);
    renumber(items);
    return items;
}

void renumber(SolidAppBarActionItems& items)
{
    for (int i = 0; i < items.size(); ++i)
        items[i].order = i;
}

QString toJson(const SolidAppBarActionItems& items)
{
    QJsonArray list;
    for (const SolidAppBarActionItem& item : items) {
        list.append(QJsonObject{{QStringLiteral("id"), item.id}, {QStringLiteral("label"), item.label},
            {QStringLiteral("showInOverflow"), item.showInOverflow}, {QStringLiteral("isVisible"), item.isVisible},
            {QStringLiteral("order"), item.order}});
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Unreadable text and an empty array both come back as an empty list, so a caller cannot tell them
// apart except by the logged warning.
SolidAppBarActionItems parseUnchecked(const QString& json)
{
    return parse(json).value_or(SolidAppBarActionItems());
}

SolidAppBarActionItems fromJson(const QString& json, const SolidAppBarActionItems& knownItems)
{
    SolidAppBarActionItems items;
    // The item is a copy because its label and icon are filled in below. A stored label wins over
    // the known one unless it is empty.
    for (SolidAppBarActionItem item : parseUnchecked(json)) {
        const auto match = std::find_if(
            knownItems.begin(), knownItems.end(), [&](const SolidAppBarActionItem& k) { return k.id == item.id; });
        if (match == knownItems.end())
            continue;
        if (item.label.isEmpty())
            item.label = match->label;
        item.icon = match->icon;
        items.append(item);
    }
    return items;
}

} // namespace AppBarActions
} // namespace tessary::ui
