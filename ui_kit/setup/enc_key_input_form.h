#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary::ui {

// The setup wizard's key form: the security key, and on first setup the key once more. Rules are
// checked when the form is submitted, then again on every edit.
class EncKeyInputForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the setup screen")
    Q_PROPERTY(bool showRetype READ showRetype CONSTANT)
    Q_PROPERTY(QString keyLabel READ keyLabel CONSTANT)
    Q_PROPERTY(QString retypeLabel READ retypeLabel CONSTANT)
    Q_PROPERTY(QString keyTip READ keyTip CONSTANT)
    Q_PROPERTY(QString retypeTip READ retypeTip CONSTANT)
    Q_PROPERTY(QString keyError READ keyError NOTIFY errorsChanged)
    Q_PROPERTY(QString retypeError READ retypeError NOTIFY errorsChanged)

public:
    static inline const QString keyField = QStringLiteral("_security_key");
    static inline const QString retypeField = QStringLiteral("__security_key");

    explicit EncKeyInputForm(bool showRetype, QObject* parent = nullptr);

    bool showRetype() const { return _showRetype; }
    static QString keyLabel() { return QStringLiteral("Security Key"); }
    static QString retypeLabel() { return QStringLiteral("Retype Security Key"); }
    static QString keyTip();
    static QString retypeTip();
    QString keyError() const { return _keyError; }
    QString retypeError() const { return _retypeError; }

    Q_INVOKABLE void setKey(const QString& key);
    Q_INVOKABLE void setRetype(const QString& retype);
    // Checks every shown field and shows their messages; true when all pass.
    bool validate();
    QString key() const { return _key; }

Q_SIGNALS:
    void errorsChanged();

private:
    void check();

    bool _showRetype;
    bool _checked = false;
    QString _key;
    QString _retype;
    QString _keyError;
    QString _retypeError;
};

} // namespace tessary::ui
