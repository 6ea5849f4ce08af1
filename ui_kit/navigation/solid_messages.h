#pragma once

#include "ui_kit/navigation/snackbar_config.h"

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
    // The login page's messageConfig as it was last given (the kit's defaults before).
    Q_PROPERTY(SnackbarConfig* config READ config CONSTANT)

public:
    enum class Tone { plain, success, error };
    Q_ENUM(Tone)

    static SolidMessages& instance();
    static SolidMessages* create(QQmlEngine*, QJSEngine*);

    // An empty action label shows the message without a button; a negative duration is the
    // configured one.
    Q_INVOKABLE void show(const QString& text, int durationMs = -1, Tone tone = Tone::plain,
        const QString& actionLabel = QStringLiteral("OK"));
    Q_INVOKABLE void hideCurrent();

    SnackbarConfig* config() { return &_config; }
    // Kept as values: the page that gave them goes once the user is logged in.
    void configure(const SnackbarConfig& config) { _config.copyFrom(config); }

    QString lastText() const { return _lastText; } // for tests of the flows that speak through it

Q_SIGNALS:
    void shown(const QString& text, int durationMs, Tone tone, const QString& actionLabel);
    void hidden();

private:
    SolidMessages() = default;
    QString _lastText;
    SnackbarConfig _config;
};

} // namespace tessary::ui
