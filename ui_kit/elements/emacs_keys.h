#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace tessary::ui {

// One edit of a text: remove [removeFrom, removeTo), then put the caret at `cursor`.
struct EmacsEdit {
    int removeFrom = 0;
    int removeTo = 0;
    int cursor = 0;
    QString killed; // what a kill command removed, for a later yank
    QString insert; // inserted at removeFrom (yank)
};

// The Emacs editing keys of the note field: C-a/C-e line start and end, C-f/C-b and M-f/M-b
// character and word moves, C-n/C-p line moves keeping the column, C-d/C-h delete a character,
// M-d delete a word, C-k kill to the line end (the line break when at it), C-y yank the last kill.
// Answers nothing for keys that are not such commands.
std::optional<EmacsEdit> emacsEdit(
    int key, Qt::KeyboardModifiers modifiers, const QString& text, int cursor, const QString& killRing);

// Gives a TextEdit/TextArea (`target`) the Emacs keys.
class EmacsKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)

public:
    using QObject::QObject;

    QQuickItem* target() const { return _target; }
    void setTarget(QQuickItem* target);

Q_SIGNALS:
    void targetChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QQuickItem> _target;
    QString _killRing;
};

} // namespace tessary::ui
