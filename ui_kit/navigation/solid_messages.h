#pragma once

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// Floating messages asked for from C++ (the login flow, the setup screen, the frame): the root
// window's message strip shows each as it arrives and closes it after its duration.
class SolidMessages : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Tone { plain, success, error };
    Q_ENUM(Tone)

    static SolidMessages& instance();
    static SolidMessages* create(QQmlEngine*, QJSEngine*);

    // An empty action label shows the message without a button.
    Q_INVOKABLE void show(const QString& text, int durationMs = 3000, Tone tone = Tone::plain,
        const QString& actionLabel = QStringLiteral("OK"));
    Q_INVOKABLE void hideCurrent();

    QString lastText() const { return _lastText; } // for tests of the flows that speak through it

Q_SIGNALS:
    void shown(const QString& text, int durationMs, Tone tone, const QString& actionLabel);
    void hidden();

private:
    SolidMessages() = default;
    QString _lastText;
};

} // namespace tessary::ui
