/*
 * Measures the columns shared by the account tiles. A new list and a new font both lead to
 * remeasure(), which takes the widest text per column and signals only when some width differs, so
 * that bindings do not run for nothing. The tiles are kept as raw pointers and read again at each
 * font change, so a new list must be passed to measure() before a tile in the old one is deleted.
 */
#include "app/screens/tile_columns.h"

#include "app/screens/account_tile_model.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace tessary {

void TileColumns::setTitleFont(const QFont& font)
{
    if (font == _titleFont)
        return;
    _titleFont = font;
    Q_EMIT fontsChanged();
    remeasure();
}

void TileColumns::setDetailFont(const QFont& font)
{
    if (font == _detailFont)
        return;
    _detailFont = font;
    Q_EMIT fontsChanged();
    remeasure();
}

void TileColumns::setStatFont(const QFont& font)
{
    if (font == _statFont)
        return;
    _statFont = font;
    Q_EMIT fontsChanged();
    remeasure();
}

void TileColumns::measure(const QList<AccountTileModel*>& tiles)
{
    _tiles = QList<const AccountTileModel*>(tiles.cbegin(), tiles.cend());
    remeasure();
}

void TileColumns::remeasure()
{
    const QFontMetricsF title(_titleFont);
    const QFontMetricsF detail(_detailFont);
    const QFontMetricsF stat(_statFont);
    QFont markFont = _detailFont;
    markFont.setWeight(QFont::Medium);
    const QFontMetricsF mark(markFont);
    // Whole pixels up, so that a text at the column's width is never cut by rounding.
    const auto width = [](const QFontMetricsF& metrics, const QString& text) {
        return int(std::ceil(metrics.horizontalAdvance(text)));
    };
    // Starting from 0, an empty list gives columns of width 0.
    int figures = 0;
    int changeLabel = 0;
    int changeValue = 0;
    int name = 0;
    for (const AccountTileModel* tile : std::as_const(_tiles)) {
        figures = std::max({figures, width(title, tile->holding()), width(detail, tile->audText()),
            width(detail, tile->secondLine()), width(detail, tile->fyText())});
        changeLabel = std::max(
            {changeLabel, width(detail, AccountTileModel::changeLabel()), width(detail, tile->monthlyLabel())});
        changeValue = std::max({changeValue, width(stat, tile->changeText()), width(stat, tile->monthlyText())});
        // The mark needs room beside the name: a name of 100 pixels with a "Closed" of 40 takes
        // 100 + 24 + 40 = 164.
        const int closedMark = tile->closed() ? closedMarkExtra + width(mark, QStringLiteral("Closed")) : 0;
        name = std::max({name, width(title, tile->name()) + closedMark, width(detail, tile->subtitle()),
            width(detail, tile->latest())});
    }
    // A widest name of 310 is held to 280; one of 164 stays.
    name = std::min(name, nameWidthCap);
    if (figures == _figuresWidth && changeLabel == _changeLabelWidth && changeValue == _changeValueWidth
        && name == _nameWidth)
        return;
    _figuresWidth = figures;
    _changeLabelWidth = changeLabel;
    _changeValueWidth = changeValue;
    _nameWidth = name;
    Q_EMIT changed();
}

} // namespace tessary
