#pragma once

#include "app/models/account.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tessary {

// One account's tile on the accounts screen: every text, tip and colour role it shows.
class AccountTileModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the accounts screen")

    Q_PROPERTY(QString accountId READ accountId CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool closed READ closed CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString latest READ latest CONSTANT)
    Q_PROPERTY(QString latestTip READ latestTip CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString changeLabel READ changeLabel CONSTANT)
    Q_PROPERTY(QString changeText READ changeText CONSTANT)
    Q_PROPERTY(QString changeTone READ changeTone CONSTANT)
    Q_PROPERTY(QString changeTip READ changeTip CONSTANT)
    Q_PROPERTY(QString monthlyLabel READ monthlyLabel CONSTANT)
    Q_PROPERTY(QString monthlyText READ monthlyText CONSTANT)
    Q_PROPERTY(QString monthlyTip READ monthlyTip CONSTANT)
    Q_PROPERTY(QString holding READ holding CONSTANT)
    Q_PROPERTY(QString audText READ audText CONSTANT)
    Q_PROPERTY(QString audTip READ audTip CONSTANT)
    Q_PROPERTY(QString secondLine READ secondLine CONSTANT)
    Q_PROPERTY(QString fyText READ fyText CONSTANT)
    Q_PROPERTY(QString fyTip READ fyTip CONSTANT)
    Q_PROPERTY(QString recordTip READ recordTip CONSTANT)
    Q_PROPERTY(QString deleteTip READ deleteTip CONSTANT)
    // Empty unless a change of this account is kept here after its save failed.
    Q_PROPERTY(QString notSavedText READ notSavedText CONSTANT)
    Q_PROPERTY(bool takesStatements READ takesStatements CONSTANT)
    Q_PROPERTY(QString statementTip READ statementTip CONSTANT)

public:
    AccountTileModel(Account account, DateTime now, bool notSaved = false, QObject* parent = nullptr);

    const Account& account() const { return _account; }
    QString accountId() const { return _account.id(); }
    QString icon() const { return _texts.icon; }
    bool closed() const { return _account.isClosed(); }
    QString name() const { return _account.name(); }
    QString subtitle() const { return _texts.subtitle; }
    QString latest() const { return _texts.latest; }
    QString latestTip() const;
    QString note() const { return _account.note().value_or(QString()); }
    static QString changeLabel() { return QStringLiteral("Since 1 Jul"); }
    // "—", or a sign (+ or U+2212) and the amount; tone: "muted", "primary" or "error".
    QString changeText() const { return _texts.changeText; }
    QString changeTone() const { return _texts.changeTone; }
    QString changeTip() const { return _texts.changeTip; }
    QString monthlyLabel() const { return _texts.monthlyLabel; }
    QString monthlyText() const { return _texts.monthlyText; } // empty when there is no estimate
    QString monthlyTip() const { return _texts.monthlyTip; }
    QString holding() const { return _texts.holding; }
    QString audText() const { return _texts.audText; } // empty when not shown
    QString audTip() const { return _texts.audTip; }
    QString secondLine() const { return _texts.secondLine; }
    QString fyText() const { return _texts.fyText; }
    QString fyTip() const;
    QString recordTip() const;
    QString deleteTip() const;
    bool notSaved() const { return _notSaved; }
    QString notSavedText() const { return _notSaved ? QStringLiteral("Not saved") : QString(); }
    // Bank statements go into bank accounts and funds, not shareholdings.
    bool takesStatements() const { return _account.type() != AccountType::shares; }
    QString statementTip() const;

    // The exchange-rate service the tips name.
    static QString ratesHost();

    // Whether the change column fits beside names that need `nameWidth`, in `nameRoom` left by
    // the other columns.
    Q_INVOKABLE static bool showsChange(double nameRoom, double changeWidth, double nameWidth)
    {
        return nameRoom - changeWidth >= nameWidth;
    }

private:
    // The texts that differ from account to account, made once: the view and the list that keeps
    // unchanged tiles read them many times.
    struct Texts {
        QString icon;
        QString subtitle;
        QString latest;
        QString changeText;
        QString changeTone;
        QString changeTip;
        QString monthlyLabel;
        QString monthlyText;
        QString monthlyTip;
        QString holding;
        QString audText;
        QString audTip;
        QString secondLine;
        QString fyText;
    };

    QString makeIcon() const;
    QString makeSubtitle() const;
    QString makeLatest() const;
    QString makeChangeText() const;
    QString makeChangeTone() const;
    QString makeChangeTip() const;
    QString makeMonthlyLabel() const;
    QString makeMonthlyText() const;
    QString makeMonthlyTip() const;
    QString makeAudText() const;
    QString makeAudTip() const;
    QString makeSecondLine() const;

    Account _account;
    DateTime _now;
    bool _notSaved = false;
    std::optional<double> _change;
    std::optional<double> _monthly;
    Texts _texts;
};

} // namespace tessary
