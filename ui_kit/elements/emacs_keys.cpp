/*
 * Turns Emacs key chords into edits of a text item, in two steps. emacsEdit only computes: from
 * the key, the text, the caret and the last kill it returns one EmacsEdit, or nothing for a key it
 * does not know. EmacsKeys::eventFilter reads text and caret from the target's properties, applies
 * the edit through the target's `remove` and `insert`, and sets the caret last. `_killRing` holds
 * a single kill, which the next one replaces.
 */
#include "ui_kit/elements/emacs_keys.h"

#include <QKeyEvent>

namespace tessary::ui {
namespace {

int lineStart(const QString& text, int pos)
{
    // The search starts before the caret, so a caret on a line break belongs to the line it ends:
    // in "ab\ncd", 2 gives 0 and 4 gives 3. Position 0 is handled apart because lastIndexOf reads
    // -1 as the last character.
    const int nl = pos > 0 ? text.lastIndexOf(QLatin1Char('\n'), pos - 1) : -1;
    return nl + 1;
}

int lineEnd(const QString& text, int pos)
{
    const int nl = text.indexOf(QLatin1Char('\n'), pos);
    return nl < 0 ? int(text.size()) : nl;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Skips separators first, then the word: in "a, bc" position 1 moves to 5. wordBackward mirrors
// this, testing the character before the caret, and takes 5 to 3.
int wordForward(const QString& text, int pos)
{
    const int n = int(text.size());
    while (pos < n && !isWordChar(text[pos]))
        ++pos;
    while (pos < n && isWordChar(text[pos]))
        ++pos;
    return pos;
}

int wordBackward(const QString& text, int pos)
{
    while (pos > 0 && !isWordChar(text[pos - 1]))
        --pos;
    while (pos > 0 && isWordChar(text[pos - 1]))
        --pos;
    return pos;
}

EmacsEdit moveTo(int pos)
{
    return {pos, pos, pos, {}, {}};
}

// Leaves the caret where the removed text began. `killed` stays empty for plain deletes, which
// therefore do not replace the last kill.
EmacsEdit removeRange(const QString& text, int from, int to, bool kill)
{
    return {from, to, from, kill ? text.mid(from, to - from) : QString(), {}};
}

} // namespace

std::optional<EmacsEdit> emacsEdit(
    int key, Qt::KeyboardModifiers modifiers, const QString& text, int cursor, const QString& killRing)
{
    const int n = int(text.size());
    cursor = std::clamp(cursor, 0, n);
    // The keypad flag is dropped, while Shift and Meta are kept so that chords such as
    // Ctrl+Shift+A do not match.
    const auto mods = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_A:
            return moveTo(lineStart(text, cursor));
        case Qt::Key_E:
            return moveTo(lineEnd(text, cursor));
        case Qt::Key_F:
            return moveTo(std::min(cursor + 1, n));
        case Qt::Key_B:
            return moveTo(std::max(cursor - 1, 0));
        case Qt::Key_N:
        case Qt::Key_P: {
            const int column = cursor - lineStart(text, cursor);
            int start;
            if (key == Qt::Key_N) {
                const int end = lineEnd(text, cursor);
                // On the last line the caret stays put, but the key still counts as handled.
                if (end >= n)
                    return moveTo(cursor);
                start = end + 1;
            } else {
                const int here = lineStart(text, cursor);
                if (here == 0)
                    return moveTo(cursor);
                // `here - 1` is the break that ends the previous line, so lineStart from there
                // finds that line's start.
                start = lineStart(text, here - 1);
            }
            // A shorter line stops the caret at its end: in "abcd\nxy", C-n from 3 has column 3
            // and start 5, and min(8, 7) gives 7.
            return moveTo(std::min(start + column, lineEnd(text, start)));
        }
        case Qt::Key_D:
            return removeRange(text, cursor, std::min(cursor + 1, n), false);
        case Qt::Key_H:
            return removeRange(text, std::max(cursor - 1, 0), cursor, false);
        case Qt::Key_K: {
            const int end = lineEnd(text, cursor);
            // In "ab\ncd" a first C-k at 0 takes "ab" and a second takes the break. At the end of
            // the text the range is empty.
            return removeRange(text, cursor, end == cursor ? std::min(end + 1, n) : end, true);
        }
        case Qt::Key_Y:
            return EmacsEdit{cursor, cursor, cursor + int(killRing.size()), {}, killRing};
        default:
            return std::nullopt;
        }
    }
    if (mods == Qt::AltModifier) {
        switch (key) {
        case Qt::Key_F:
            return moveTo(wordForward(text, cursor));
        case Qt::Key_B:
            return moveTo(wordBackward(text, cursor));
        case Qt::Key_D:
            return removeRange(text, cursor, wordForward(text, cursor), true);
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

void EmacsKeys::setTarget(QQuickItem* target)
{
    if (_target == target)
        return;
    if (_target)
        _target->removeEventFilter(this);
    _target = target;
    if (_target)
        _target->installEventFilter(this);
    Q_EMIT targetChanged();
}

bool EmacsKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut override arrives ahead of its key press; the first only claims the key, the
    // second makes the edit.
    if (watched != _target || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = _target->property("text").toString();
    const auto edit
        = emacsEdit(key->key(), key->modifiers(), text, _target->property("cursorPosition").toInt(), _killRing);
    if (!edit)
        return QObject::eventFilter(watched, event);
    // Claim the key before any shortcut (select all, find…) sees it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Removal comes before insertion, and both use removeFrom, which removing the text after it
    // leaves valid.
    if (edit->removeTo > edit->removeFrom)
        QMetaObject::invokeMethod(_target, "remove", Q_ARG(int, edit->removeFrom), Q_ARG(int, edit->removeTo));
    if (!edit->insert.isEmpty())
        QMetaObject::invokeMethod(_target, "insert", Q_ARG(int, edit->removeFrom), Q_ARG(QString, edit->insert));
    // An empty kill, as at the end of the text, keeps the earlier one for yanking.
    if (!edit->killed.isEmpty())
        _killRing = edit->killed;
    // Set last, because the calls above can move the caret themselves.
    _target->setProperty("cursorPosition", edit->cursor);
    return true;
}

} // namespace tessary::ui
