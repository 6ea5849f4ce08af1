#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tessary {

class AccountTileModel;

// The widths of the columns every account tile shares, so that they line up from tile to tile:
// each as wide as its widest text over all tiles (not only those in view), in the fonts the tiles
// draw with, which the view hands over.
class TileColumns : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tile list")
    // The name and the main figure; the smaller lines and labels; the change column's figures.
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont NOTIFY fontsChanged)
    Q_PROPERTY(QFont detailFont READ detailFont WRITE setDetailFont NOTIFY fontsChanged)
    Q_PROPERTY(QFont statFont READ statFont WRITE setStatFont NOTIFY fontsChanged)

    Q_PROPERTY(int figuresWidth READ figuresWidth NOTIFY changed)
    Q_PROPERTY(int changeLabelWidth READ changeLabelWidth NOTIFY changed)
    Q_PROPERTY(int changeValueWidth READ changeValueWidth NOTIFY changed)
    // What the name column needs for the widest name (with "Closed"), description or line below,
    // up to `nameWidthCap`: a very long name is cut rather than keeping the change column away.
    Q_PROPERTY(int nameWidth READ nameWidth NOTIFY changed)

public:
    static constexpr int nameWidthCap = 280;
    // The "Closed" mark after a name: its gap and padding beside its text.
    static constexpr int closedMarkExtra = 8 + 16;

    using QObject::QObject;

    QFont titleFont() const { return _titleFont; }
    void setTitleFont(const QFont& font);
    QFont detailFont() const { return _detailFont; }
    void setDetailFont(const QFont& font);
    QFont statFont() const { return _statFont; }
    void setStatFont(const QFont& font);

    int figuresWidth() const { return _figuresWidth; }
    int changeLabelWidth() const { return _changeLabelWidth; }
    int changeValueWidth() const { return _changeValueWidth; }
    int nameWidth() const { return _nameWidth; }

    void measure(const QList<AccountTileModel*>& tiles);

Q_SIGNALS:
    void fontsChanged();
    void changed();

private:
    void remeasure();

    QList<const AccountTileModel*> _tiles;
    QFont _titleFont;
    QFont _detailFont;
    QFont _statFont;
    int _figuresWidth = 0;
    int _changeLabelWidth = 0;
    int _changeValueWidth = 0;
    int _nameWidth = 0;
};

} // namespace tessary
